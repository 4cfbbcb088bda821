// The BASIC interpreter: its whole run-time state and the routines that read,
// store and execute token lines. One object is one interpreter; it runs on the
// interpreter thread and meets the UI side only through the input channel, the
// break request and the shared screen and graphics plane.
//
// It is built in layers, each a class of its own over the one below, which it
// reaches as a base (no indirection on the way, no virtual call):
//   InterpreterState   the state record (interpreter_state.h)
//   StatementRoutines  the token reader, expressions, the statements, the output
//                      and errors they make (statement_routines.h)
//   StepRunner         the compiled steps and their compiler (step_runner.h)
//   Interpreter        the statement loop, the driver, program editing, loading,
//                      and the face that sessions, faces and tests see
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/graphics_plane.h"
#include "console/screen.h"
#include "files/line_streams.h"
#include "interp/attention.h"
#include "interp/control_stack.h"
#include "interp/input_source.h"
#include "interp/step_runner.h"
#include "platform/file_system.h"
#include "platform/limits.h"
#include "platform/services.h"

namespace vz {

// The console's version, shown in its start-up banner and by --version. It is the
// version of the language and console the programs are written for, and stays
// as it is; the package's own version is the build's project version.
inline constexpr char16_t kConsoleVersion[] = u"0.01";

// The top layer: the statement loop and the driver over the step runner. The
// layers below are a private base, so faces, sessions and tests reach them only
// through what is declared here.
class Interpreter : private StepRunner {
public:
  // Program files are read and replaced through `files`.
  Interpreter(Screen& screen, GraphicsPlane& plane, InputSource& input, platform::Services& services,
              platform::FileSystem& files)
      : StepRunner(screen, plane, input, services, files) {}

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
  void WatchLine(std::uint16_t line, bool watched) { SetLineWatched(line, watched); }
  using StepRunner::LineWatched;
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
  using FileLineReport = StatementRoutines::FileLineReport;
  void ReportFileLinesTo(FileLineReport report) { fileLineReport_ = std::move(report); }
  // In a script with that report set: the position in the script's file of the
  // line last stored under `line` from there, or 0 when it came from elsewhere.
  using StepRunner::ScriptLinePosition;
  // Told, on the interpreter thread, of every program file that could not be
  // opened or saved (besides the message on the console): its name as
  // requested (not empty) and the file system's reason.
  using FileFailureReport = StatementRoutines::FileFailureReport;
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
  using StepRunner::ListLines;
  // Compiles every stored line from its first statement and lists each line
  // followed by its compiled steps, by the step table's names (voroveze steps);
  // false at the first failed write.
  bool ListSteps(OutputStream& stream);
  // Formats with %d %x %s %c (one argument each, in order) to the console or a stream.
  using Arg = FormatArg;
  using StepRunner::FormatOutput;

private:
  // --- the statement loop ------------------------------------------------------
  // Runs the direct line in the token line buffer, or the stored program from a
  // line record on (from its compiled steps where it can), until a stop, the end
  // of the direct line or the end of the program.
  void ExecuteStatements();
  // The slow path of the attention word, at the statement start (or line end) p
  // of the statement loop, the word not 0: takes a break or quit, counts the step
  // budget down, tells the observer. True when execution stops here.
  bool Attend(Position p);

  // --- the program store -------------------------------------------------------
  bool RunFrom(std::uint16_t number);
  int TokenLineLength() const; // offset of the token line's end mark + 1
  void DropProgramPositions();

  // --- the driver -------------------------------------------------------------------
  void ReadLines(LineSource* source);
  void PerformRequest(RunRequest request);
  // Reads the opened file (the console's line treatment for every line), then
  // clears the run-time state; true when read to its end without a stop.
  bool LoadProgramFile(LineSource& file);
  void FileRequest(RunRequest request);
  void ReportFileLine(const LineSource& source, std::u16string_view text);
  // A direct line of the file being read stopped the reading without an error.
  void ReportReadingStopped(const LineSource& source);
  // Records where in the script's file the numbered line just stored stands.
  void NoteLineOrigin(const LineSource& source);

  bool fileLineFailed_ = false; // a line of a program file did not read (or, listing, was left out)
  bool listOnly_ = false;       // a listing: unnumbered lines of files are not executed
  bool consolePrompt_ = false;  // a console line is being asked for
};

} // namespace vz
