// The BASIC interpreter: its whole run-time state and the routines that read,
// store and execute token lines. One object is one interpreter; it runs on the
// interpreter thread and meets the UI side only through the input channel, the
// break request and the shared screen and graphics plane.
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
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "console/graphics_plane.h"
#include "console/screen.h"
#include "files/line_streams.h"
#include "interp/attention.h"
#include "interp/control_stack.h"
#include "interp/errors.h"
#include "interp/expression_cache.h"
#include "interp/format.h"
#include "interp/input_source.h"
#include "interp/interpreter_state.h"
#include "interp/program_store.h"
#include "interp/statement_cache.h"
#include "interp/statement_compiler.h"
#include "interp/tokens.h"
#include "platform/file_system.h"
#include "platform/limits.h"
#include "platform/services.h"

namespace vz {

// The console's version, shown in its start-up banner and by --version. It is the
// version of the language and console the programs are written for, and stays
// as it is; the package's own version is the build's project version.
inline constexpr char16_t kConsoleVersion[] = u"0.01";

// The compiled forms are found by their offset in the program area: every offset
// must have its slot.
static_assert(ExpressionCache::kOffsets >= kProgramAreaSize);
static_assert(StatementCache::kOffsets >= kProgramAreaSize);
// A step names a byte offset of the program area in 16 bits.
static_assert(kProgramAreaSize <= 0x10000);

// The routines over the state: reading, storing and executing token lines. The
// state record is a private base, so the routines name its items directly.
class Interpreter : private InterpreterState {
public:
  // Program files are read and replaced through `files`.
  Interpreter(Screen& screen, GraphicsPlane& plane, InputSource& input, platform::Services& services,
              platform::FileSystem& files);

  // --- start-up and the driver (the interpreter thread's top level) ---------
  // The console start: a 20 x 20 screen, an empty program, the banner. Called on
  // the UI side before the interpreter thread starts.
  void StartUp();
  // The script start: an empty program and the request to load and run `file`; no
  // banner and no OK. When the interpreter would return to the console, the
  // driver loop ends instead.
  void StartScript(std::u16string_view file);
  // The listing start: like the script start, but `file` is loaded as `load`
  // does and its unnumbered lines are reported (ReportFileLinesTo) instead of
  // executed, so that nothing of the file runs. The driver loop then ends with 0,
  // or 1 when the file did not open or a line of it was not stored.
  void StartListing(std::u16string_view file);
  // Performs one request after another until exit (or the end of a script, or a
  // quit). Returns the exit status: 0, or 1 when a script stopped on an error, a
  // break or a file that could not be read, or when a line of a program file did
  // not read.
  int DriverLoop();
  // Any thread: end the driver loop at the next statement or input request.
  void RequestQuit();
  // The attention word: a break is asked for with RequestBreak(Attention()).
  AttentionWord& Attention() { return attention_; }
  // Interpreter thread, between runs: stop with a break before the statement
  // after the next `statements` (each statement start counts, direct or stored);
  // NoStepBudget takes the limit away.
  void SetStepBudget(std::uint64_t statements);
  void NoStepBudget();
  // Interpreter thread: tell `observer` of every statement start from now on
  // (null: no observer). Every statement then runs through the slow path.
  void Observe(StatementObserver* observer);
  // Any thread: whether the observer is told of entering `line` while
  // kAttentionLineWatch is set (the caller sets the bit). The line's first
  // statement then runs through the slow path; other statements do not.
  void WatchLine(std::uint16_t line, bool watched) {
    watchedLines_[line].store(watched ? 1 : 0, std::memory_order_relaxed);
  }
  bool LineWatched(std::uint16_t line) const { return watchedLines_[line].load(std::memory_order_relaxed) != 0; }
  // Told, on the interpreter thread, of what a person at a shell needs to know
  // about the lines of program files, each with the file's name as requested and
  // the line's position in it:
  //   - a line that did not read (a syntax error) or whose error stopped the
  //     reading: the error message shown for it, without bell and line end;
  //   - a direct line that stopped the reading without an error (run, end, new,
  //     load, merge, exit): "reading stopped by STATEMENT; nothing was run";
  //   - the first line holding bytes that are not UTF-8: "not UTF-8";
  //   - in a script, an error message that stops the running program: the
  //     message, with the script's name and the position in it of the line the
  //     error stands in, or position 0 when that line did not come from it.
  using FileLineReport = std::function<void(std::u16string_view file, int position, std::u16string_view text)>;
  void ReportFileLinesTo(FileLineReport report) { fileLineReport_ = std::move(report); }
  // In a script with that report set: the position in the script's file of the
  // line last stored under `line` from there, or 0 when it came from elsewhere.
  int ScriptLinePosition(std::uint16_t line) const {
    const auto origin = lineOrigins_.find(line);
    return origin != lineOrigins_.end() ? origin->second : 0;
  }
  // Told, on the interpreter thread, of every program file that could not be
  // opened or saved (besides the message on the console): its name as
  // requested (not empty) and the file system's reason.
  using FileFailureReport = std::function<void(std::u16string_view file, std::string_view reason)>;
  void ReportFileFailuresTo(FileFailureReport report) { fileFailureReport_ = std::move(report); }
  // Whether stored statements and expressions run from their compiled forms (on
  // by default; the tests compare both ways).
  void UseCompiledCode(bool use) { useCompiled_ = use; }

  // --- state that tests and the file code look at ---------------------------
  std::span<const std::uint8_t> ProgramArea() const { return program_.Area(); }
  std::uint16_t ProgramSize() const { return program_.Size(); }
  std::span<const std::uint8_t> TokenLine() const { return tokenLine_; }
  std::int16_t Global(char letter) const { return globals_[letter - 'A']; }
  std::u16string_view CurrentFileName() const { return std::u16string_view(currentFileName_.data()); }
  // Moves on whenever the program comes to stand as a file holds it: a save that
  // succeeded, a load or run of a file that opened, `new`. A face compares it
  // between two input requests to tell a program just loaded or saved from one
  // edited since.
  std::uint32_t ProgramFileMark() const { return programFileMark_; }
  // Whether the line asked for is a console line of the direct mode (the OK
  // prompt's), not the answer to a program's `input`. Read while the request waits.
  bool AtConsolePrompt() const { return consolePrompt_; }
  std::uint16_t CurrentLine() const { return currentLine_; }
  bool StopFlag() const { return stopFlag_; }

  // --- what a debugger reads and sets, from any thread, but only while the
  // interpreter thread is parked in its statement observer ---------------------
  std::span<const std::int16_t, kVariableCount> Globals() const { return globals_; }
  std::int16_t Local(char letter) const { return control_.Locals().value[letter - 'a']; }
  const ControlStack& Control() const { return control_; }
  // The array @: as many 16-bit elements as the free rest of the program area holds.
  int ArrayLength() const { return (kProgramAreaSize - program_.Size()) / 2; }
  // Element index, 0 <= index < ArrayLength().
  std::int16_t Element(int index) const { return static_cast<std::int16_t>(LoadValue(ElementAt(index))); }
  // A-Z or a-z (the current level's) set to value (cut to 16 bits); false for another name.
  bool SetVariable(char name, int value);
  // Element index set to value (cut to 16 bits); false when it is outside the array.
  bool SetElement(int index, int value);
  // The offsets of the stored records in storage order.
  std::vector<std::size_t> RecordOffsets() const;
  // The record at `record` listed as `list` shows it (no line end), and where
  // each of its tokens begins: its offset in the program area and its column
  // (empty, number 0, where no record begins at `record`).
  struct ListedLine {
    std::uint16_t number = 0;
    std::u16string text;
    std::vector<std::pair<std::size_t, std::size_t>> tokenColumns;
  };
  ListedLine ListRecord(std::size_t record);

  // --- building blocks, public for the tests ---------------------------------
  // Replaces the token line with source tokenized, a new direct line (its
  // generation moves on); false when rejected (reported unless silent).
  bool Tokenize(std::u16string_view source, bool silent);
  void NewProgram();
  void StoreLine();
  void AppendLine();
  // Lists lines first..last to the console (stream null) or a stream; false at
  // the first failed write.
  bool ListLines(OutputStream* stream, std::uint16_t first, std::uint16_t last);
  // Compiles every stored line from its first statement and lists each line
  // followed by its compiled steps, by the step table's names (voroveze steps);
  // false at the first failed write.
  bool ListSteps(OutputStream& stream);
  // Formats with %d %x %s %c (one argument each, in order) to the console or a stream.
  using Arg = FormatArg;
  bool FormatOutput(OutputStream* stream, std::u16string_view format, std::initializer_list<Arg> args = {});

private:
  using Byte = std::uint8_t;
  using Position = const Byte*;

  // --- output and errors ------------------------------------------------------
  void ReportError(Error error, unsigned lineSought = 0);
  void ReportSyntaxErrorWithSource(std::u16string_view source);
  void BreakExecution();
  // The slow path of the attention word, at the statement start (or line end) p
  // of the statement loop, the word not 0: takes a break or quit, counts the step
  // budget down, tells the observer. True when execution stops here.
  bool Attend(Position p);
  void Stop(RunRequest request) {
    stopFlag_ = true;
    runRequest_ = request;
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
  bool RunFrom(std::uint16_t number);
  int TokenLineLength() const; // offset of the token line's end mark + 1
  void DropProgramPositions();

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
  void ExecuteStatements();
  void EnterLine();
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

  // --- compiled statements -------------------------------------------------------
  using Landing = CodeLanding;
  // Runs compiled steps from the statement start at execPointer_ (its continue
  // position set and the break request looked at) until a stop (true), or until
  // the statement loop must go on from execPointer_ itself (false): a break request,
  // a slow landing, or a return into a direct line.
  bool RunSteps();
  // A slow landing: hands over to the statement loop there.
  [[gnu::noinline]] void EnterLanding(const Landing& landing);
  // Makes `line` the current line as entering its record does, with the trace
  // output of tron (EnterLine, and the compiled steps that found the record).
  void EnterLineNumber(std::uint16_t line) {
    currentLine_ = line;
    if (attention_.load(std::memory_order_relaxed) != 0) [[unlikely]] {
      lineEntered_ = true;
      if (Tracing()) FormatOutput(nullptr, u"[%d]", {unsigned{line}});
    }
  }
  // Whether `landing` enters a watched line (a slow landing reaches the
  // statement loop, which looks at the entry itself).
  bool EntersWatchedLine(const Landing& landing) const {
    return landing.kind < Landing::Kind::kStatement && LineWatched(landing.line);
  }
  // The attention word seen on the way to `landing`: hands over to the statement
  // loop where it looks at the word.
  [[gnu::cold, gnu::noinline]] void HandOverForAttention(const Landing& landing, const StepOp* code);
  // Where a frame resumes when its landing is not kept: its program position's
  // landing, or, for a position in a direct line, back to direct mode there
  // (false: the statement loop goes on); `where` is the stepping statement.
  bool LandingForResume(const ControlFrame* frame, std::uint16_t where, Landing& landing);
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
  // The step of the compiled print of form `index`: the same screen calls as
  // PrintItems makes for that statement, the variables read from `globals` and
  // `locals`. A form of one line for a face that draws nothing is written into
  // its own line after the prefix it holds; any other by PrintCompiled.
  void PrintStep(std::uint16_t index, const std::int16_t* globals, const std::int16_t* locals);
  [[gnu::noinline]] void PrintCompiled(const PrintForm& form, const std::int16_t* globals, const std::int16_t* locals);
  void DoLocate();
  void DoWidth();
  void DoConsole();
  bool ReadColour(std::array<std::uint8_t, 3>& rgb);
  void DoWaitms();
  void DoGraph();
  void DoPset();
  void DoList();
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
  void DoSave();

  // --- input and point functions ---------------------------------------------
  int WaitFunction(InputKind kind);
  int InputFunctionCall();
  int InputFunction(std::u16string_view prompt);
  int PointFunction(int shift);

  // --- the driver -------------------------------------------------------------------
  void ReadLines(LineSource* source);
  void PerformRequest(RunRequest request);
  // Reads the opened file (the console's line treatment for every line), then
  // clears the run-time state; true when read to its end without a stop.
  bool LoadProgramFile(LineSource& file);
  void FileRequest(RunRequest request);
  void ReportFileLine(const LineSource& source, std::u16string_view text);
  // An empty name names no file: there is nothing to report of it.
  void ReportFileFailure(std::u16string_view name, const std::string& reason) {
    if (fileFailureReport_ && !name.empty()) fileFailureReport_(name, reason);
  }
  // A direct line of the file being read stopped the reading without an error.
  void ReportReadingStopped(const LineSource& source);
  // Records where in the script's file the numbered line just stored stands.
  void NoteLineOrigin(const LineSource& source);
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
  void SetCurrentFileName(std::u16string_view name);
  bool Quitting() const { return (attention_.load(std::memory_order_relaxed) & kAttentionQuit) != 0; }
  bool Tracing() const { return (attention_.load(std::memory_order_relaxed) & kAttentionTrace) != 0; }
  void SetTrace(bool on) {
    if (on)
      attention_.fetch_or(kAttentionTrace, std::memory_order_relaxed);
    else
      attention_.fetch_and(~std::uint32_t{kAttentionTrace}, std::memory_order_relaxed);
  }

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

  // Script mode: the driver ends where it would return to the console.
  bool scriptMode_ = false;
  bool errorShown_ = false;           // the last stop printed an error or break message
  int inputDepth_ = 0;                // input calls under way, one inside another's answer
  bool fileLineFailed_ = false;       // a line of a program file did not read (or, listing, was left out)
  bool listOnly_ = false;             // a listing: unnumbered lines of files are not executed
  std::u16string_view fileBeingRead_; // the name of the file ReadLines reads
  FileLineReport fileLineReport_;
  FileFailureReport fileFailureReport_;
  // While a program file is read with the report set: the error message shown
  // last (without its bell and line end), for the report of the file's line.
  std::u16string fileLineMessage_;
  std::u16string scriptFile_; // the script's file name, as StartScript was given it
  // For each line number of the program, the position in the script's file of
  // the line last stored under it from there (while the report is set); lines
  // from other files have none.
  std::unordered_map<std::uint16_t, int> lineOrigins_;

  std::uint32_t programFileMark_ = 0; // moves on with every change of CurrentFileName
  bool consolePrompt_ = false;        // a console line is being asked for

  // The program, and the compiled forms of its statements and expressions (which
  // every change of the program discards).
  ProgramStore program_;
  ExpressionCache expressionCache_;
  StatementCache statementCache_;
  StatementCompiler compiler_{program_, statementCache_};
  bool useCompiled_ = true;
};

} // namespace vz
