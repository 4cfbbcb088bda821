// The statement routines: the token reader, the expression evaluator, every
// statement's routine, and the output and error reports they make, over the
// interpreter state record, the program store and the console they are given.
// They read token bytes at execPointer_ and leave it past what they read; they
// are the reference the compiled steps are compared against, and the routines a
// call step runs. They know nothing of the compiled steps, the statement loop
// or the driver: whatever a routine asks of those (run, load, new, end, a break)
// it asks by a stop request.
//
// Failures follow the stop-flag protocol: a failing routine prints one message
// with the current line number and sets stopFlag_ (and runRequest_); every routine
// tests stopFlag_ after each sub-evaluation and returns at once, so one fault
// prints one message. Nothing is thrown.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "console/graphics_plane.h"
#include "console/screen.h"
#include "files/line_streams.h"
#include "interp/attention.h"
#include "interp/code_landing.h"
#include "interp/control_stack.h"
#include "interp/errors.h"
#include "interp/expression_cache.h"
#include "interp/format.h"
#include "interp/input_source.h"
#include "interp/interpreter_state.h"
#include "interp/program_store.h"
#include "interp/tokens.h"
#include "platform/file_system.h"
#include "platform/limits.h"
#include "platform/services.h"

namespace vz {

// The compiled expressions are found by their offset in the program area: every
// offset must have its slot.
static_assert(ExpressionCache::kOffsets >= kProgramAreaSize);

// The routines over the state. The state record is a base, so the routines name
// its items directly; a layer above (and a test) reaches both as a derived class.
class StatementRoutines : protected InterpreterState {
public:
  // Program files are read and replaced through `files`.
  StatementRoutines(Screen& screen, GraphicsPlane& plane, InputSource& input, platform::Services& services,
                    platform::FileSystem& files)
      : screen_(screen), plane_(plane), input_(input), services_(services), files_(files) {}
  StatementRoutines(const StatementRoutines&) = delete;
  StatementRoutines& operator=(const StatementRoutines&) = delete;

  // Told, on the interpreter thread, of the lines of program files (see
  // Interpreter::ReportFileLinesTo).
  using FileLineReport = std::function<void(std::u16string_view file, int position, std::u16string_view text)>;
  // Told, on the interpreter thread, of every program file that could not be
  // opened or saved (see Interpreter::ReportFileFailuresTo).
  using FileFailureReport = std::function<void(std::u16string_view file, std::string_view reason)>;

protected:
  ~StatementRoutines() = default;

  // --- output and errors ------------------------------------------------------
  // Formats with %d %x %s %c (one argument each, in order) to the console or a stream.
  using Arg = FormatArg;
  bool FormatOutput(OutputStream* stream, std::u16string_view format, std::initializer_list<Arg> args = {});
  void ReportError(Error error, unsigned lineSought = 0);
  void ReportSyntaxErrorWithSource(std::u16string_view source);
  void BreakExecution();
  void Stop(RunRequest request) {
    stopFlag_ = true;
    runRequest_ = request;
  }
  // An empty name names no file: there is nothing to report of it.
  void ReportFileFailure(std::u16string_view name, const std::string& reason) {
    if (fileFailureReport_ && !name.empty()) fileFailureReport_(name, reason);
  }
  // Whether an error reported now stops the script's running program: not one
  // inside a file's reading (reported as the line's), nor one an input answer
  // recovers from.
  bool StopsScriptProgram() const {
    return scriptMode_ && fileLineReport_ && !directMode_ && fileBeingRead_.empty() && inputDepth_ == 0;
  }
  // Reports `message` (a formatted error message) for the line it stands in.
  void ReportRunError(std::u16string_view message);
  // Keeps the message just shown for the report of the file line being read.
  void NoteFileLineMessage(std::u16string_view message);
  // In a script with the file-line report set: the position in the script's
  // file of the line last stored under `line` from there, or 0 when it came
  // from elsewhere.
  int ScriptLinePosition(std::uint16_t line) const {
    const auto origin = lineOrigins_.find(line);
    return origin != lineOrigins_.end() ? origin->second : 0;
  }
  // The program's file name becomes `name` (cut to fit), and the file mark moves on.
  void SetCurrentFileName(std::u16string_view name);
  bool Quitting() const { return (attention_.load(std::memory_order_relaxed) & kAttentionQuit) != 0; }
  bool Tracing() const { return (attention_.load(std::memory_order_relaxed) & kAttentionTrace) != 0; }
  void SetTrace(bool on) {
    if (on)
      attention_.fetch_or(kAttentionTrace, std::memory_order_relaxed);
    else
      attention_.fetch_and(~std::uint32_t{kAttentionTrace}, std::memory_order_relaxed);
  }

  // --- token reading -------------------------------------------------------------
  Byte NextTokenByte() {
    const Byte* p = execPointer_;
    Byte b;
    while (kSkippedByte[b = *p++]) {}
    execPointer_ = p;
    return b;
  }
  void PutBack() { --execPointer_; }
  std::uint16_t ReadOperand() {
    std::uint16_t v = ReadU16(execPointer_);
    execPointer_ += 2;
    return v;
  }
  // Copies the UTF-16 run at execPointer_ (after a string or text marker) into out,
  // terminated, cut to fit; moves execPointer_ past the run's 0 unit. Returns the
  // number of units copied.
  std::size_t CopyUnits(std::span<char16_t> out);
  // A variable's 16 bits, wherever it lives (a variable, or an array element in
  // the program area's bytes).
  static void StoreValue(void* variable, int value) {
    const std::int16_t v = static_cast<std::int16_t>(value);
    std::memcpy(variable, &v, sizeof v);
  }
  const Byte* ElementAt(int index) const { return program_.Data() + program_.Size() + 2 * index; }
  static int LoadValue(const void* variable) {
    std::int16_t v;
    std::memcpy(&v, variable, sizeof v);
    return v;
  }
  // The offset of p in the stored program, or a value of at least ProgramSize()
  // when p is not in it (the token line buffer, say).
  std::uintptr_t ProgramOffset(Position p) const {
    return reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(program_.Data());
  }
  bool InTokenLine(Position p) const { return p >= tokenLine_.data() && p < tokenLine_.data() + kTokenLineSize; }
  // The end of the buffer holding p: the token line, the answer being evaluated
  // or the program area.
  Position LimitOf(Position p) const {
    if (InTokenLine(p)) return tokenLine_.data() + kTokenLineSize;
    if (!answerLine_.empty() && p >= answerLine_.data() && p < answerLine_.data() + answerLine_.size()) {
      return answerLine_.data() + answerLine_.size();
    }
    return program_.Data() + kProgramAreaSize;
  }
  // The end of the token line holding p. Within the stored line entered last the
  // record's length gives it at once (record lengths and end marks always agree).
  Position SkipLine(Position p) const {
    if (lineRecord_ != nullptr && p >= lineRecord_) {
      const Position end = lineRecord_ + ReadU16(lineRecord_ + 2) - 1;
      if (p < end) return end;
    }
    return SkipToEndOfLine(p, LimitOf(p));
  }

  // --- the program store -------------------------------------------------------
  Byte* FindLine(std::uint16_t number) { return program_.FindLine(number); }
  Byte* FindLineAtOrAfter(std::uint16_t number) { return program_.FindLineAtOrAfter(number); }
  bool IsRecord(const Byte* p) const { return program_.IsRecord(p); }

  // --- expressions ----------------------------------------------------------
  int EvalExpression();
  // Evaluates a stored expression from its compiled code (execPointer_ already
  // moved past it).
  int RunCompiled(const ExpressionCache::Entry& entry);
  // Evaluates a compiled expression into value, its common short shapes without
  // RunCompiled; false after reporting an error.
  bool EvalCompiled(const ExpressionCache::Entry& entry, int& value);
  std::span<const Byte> StoredProgram() const { return program_.Stored(); }
  int EvalLevel(int minLevel);
  int EvalFactor();
  // The value of the variable that token byte `b` names (A-Z global, a-z local);
  // false for any other byte.
  bool VariableValue(Byte b, int& value) {
    if (b >= 'A' && b <= 'Z') {
      value = globals_[b - 'A'];
      return true;
    }
    if (b >= 'a' && b <= 'z') {
      value = control_.Locals().value[b - 'a'];
      return true;
    }
    return false;
  }
  // The factors that cannot fail (a variable or a constant), read at once; false,
  // with nothing consumed, for every other factor.
  bool SimpleFactor(int& value) {
    const Byte b = NextTokenByte();
    if (VariableValue(b, value)) return true;
    if (b == kTokDecimal || b == kTokHex) {
      value = static_cast<std::int16_t>(ReadOperand());
      return true;
    }
    PutBack();
    return false;
  }
  Byte* ArrayReference();
  Byte* ArrayElement(int index);

  // --- statements ----------------------------------------------------------------
  using Landing = CodeLanding;
  void EnterLine();
  // Makes `line` the current line as entering its record does, with the trace
  // output of tron (EnterLine, and the compiled steps that found the record).
  void EnterLineNumber(std::uint16_t line) {
    currentLine_ = line;
    if (attention_.load(std::memory_order_relaxed) != 0) [[unlikely]] {
      lineEntered_ = true;
      if (Tracing()) FormatOutput(nullptr, u"[%d]", {unsigned{line}});
    }
  }
  void AssignVariable(void* variable);
  // Reads the comma between two arguments; a syntax error if it is not there.
  bool ExpectComma() {
    if (NextTokenByte() == ',') return true;
    ReportError(Error::Syntax);
    return false;
  }
  // Executes the statement whose first byte `token` was just read.
  void ExecuteStatement(Byte token);
  // The statements not told apart by the statement loop's table.
  void ExecuteOtherStatement(Byte token);
  void JumpToLine(int number); // goto: find, switch to program mode, enter
  void DoIf();
  void DoGoto();
  void DoGosub();
  // Pushes a gosub frame returning to resumeAt and gives the call fresh locals
  // (as the last call at this depth left them); false after reporting overflow.
  bool PushGosubFrame(Position resumeAt);
  void DoReturn();
  // Pops frames down to the innermost gosub frame and gives back its caller's
  // locals; that frame (its slot still intact) to resume at, or null after
  // reporting underflow.
  ControlFrame* PopGosubFrame();
  void DoFor();
  // The for entry: the loop's variable (or the element at `storage`) set to
  // start and its frame pushed, resuming at resumeAt (whose compiled landing is
  // `resume`, unresolved when a routine pushes it); false after reporting a full
  // stack, nothing assigned.
  bool EnterForLoop(void* storage, std::int16_t* variable, int arrayIndex, int start, int limit, int step,
                    Position resumeAt, const Landing& resume);
  void DoNext();
  // Steps the variable of the innermost for frame: that frame when the loop goes
  // round again, null when it is done (the frame popped) or after an error.
  const ControlFrame* StepForLoop();
  void DoRun();
  void DoLoadOrMerge(RunRequest request);
  void DoCont();
  void ResumeAt(Position position, std::uint32_t generation);
  void PrintItems();
  void DoLocate();
  void DoWidth();
  void DoConsole();
  bool ReadColour(std::array<std::uint8_t, 3>& rgb);
  void DoWaitms();
  void DoGraph();
  void DoPset();
  void DoList();
  void DoSave();

  // --- listing -------------------------------------------------------------------
  // Lists lines first..last to the console (stream null) or a stream; false at
  // the first failed write.
  bool ListLines(OutputStream* stream, std::uint16_t first, std::uint16_t last);
  // Listing one record's tokens after its number: each token as the text that
  // tokenizes back to it. The state carries what the item before left behind: a
  // constant (a pad after it must not join two constants) or a decimal 0 (an x
  // after it must not make a hexadecimal constant).
  struct ListingState {
    bool afterConstant = true; // the line number is a constant
    bool afterZero = false;
  };
  bool ListRecordTokens(OutputStream* stream, const Byte* record);
  bool ListToken(OutputStream* stream, const Byte* record, const Byte*& p, ListingState& state);
  bool ListConstant(OutputStream* stream, const Byte* p, bool& zero);

  // --- input and point functions ---------------------------------------------
  int WaitFunction(InputKind kind);
  int InputFunctionCall();
  int InputFunction(std::u16string_view prompt);
  int PointFunction(int shift);

  Screen& screen_;
  GraphicsPlane& plane_;
  InputSource& input_;
  platform::Services& services_;
  platform::FileSystem& files_;
  // The console as an output stream: formatted output that names no stream.
  class ConsoleStream final : public OutputStream {
  public:
    explicit ConsoleStream(Screen& screen) : screen_(screen) {}
    bool Write(std::u16string_view units) override {
      screen_.PutText(units);
      return true;
    }

  private:
    Screen& screen_;
  } console_{screen_};

  // What the error reports need to know of the run: where the message goes
  // besides the console (the script's report, the report of the file line being
  // read), and whether one was shown.
  // Script mode: the driver ends where it would return to the console.
  bool scriptMode_ = false;
  bool errorShown_ = false;           // the last stop printed an error or break message
  int inputDepth_ = 0;                // input calls under way, one inside another's answer
  std::u16string_view fileBeingRead_; // the name of the file the driver reads
  FileLineReport fileLineReport_;
  FileFailureReport fileFailureReport_;
  // While a program file is read with the report set: the error message shown
  // last (without its bell and line end), for the report of the file's line.
  std::u16string fileLineMessage_;
  std::u16string scriptFile_; // the script's file name, as the script start was given it
  // For each line number of the program, the position in the script's file of
  // the line last stored under it from there (while the report is set); lines
  // from other files have none.
  std::unordered_map<std::uint16_t, int> lineOrigins_;
  std::uint32_t programFileMark_ = 0; // moves on with every change of the current file name

  // The program, and the compiled forms of its expressions (which every change
  // of the program discards).
  ProgramStore program_;
  ExpressionCache expressionCache_;
  bool useCompiled_ = true; // stored statements and expressions run from their compiled forms
};

} // namespace vz
