// The debugger: breakpoints by line number, a pause at the next statement,
// stepping (one statement, over a gosub, out of the current subroutine), continue
// and run to a line, and, while the program is paused, a snapshot of where it
// stands and what it holds. Every face drives the same model.
//
// It watches the interpreter as its statement observer. The attention bit that
// makes the interpreter tell it of every statement is set only while it has
// something to watch for (a face's panel is open, a pause or a step is asked
// for); breakpoints alone only have it told of entering their lines (the
// interpreter's watched lines), so a session with none of them runs as if it
// were not there and one with breakpoints nearly so. Hit counts therefore
// count every line only while watching.
//
// Threads: the interpreter thread calls AtStatement and, to pause, parks inside
// it until a command (Continue, a step, RunTo), a BREAK (taken before the
// statement, as the key does) or a quit (the program ends) releases it. Every
// other member may be called from any thread; the snapshot and the setters act
// only while the thread is parked (the mutex hands the interpreter's state over
// and back), and refuse otherwise.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "interp/attention.h"
#include "interp/interpreter.h"

namespace vz {

// One frame of the control stack, as a debugger shows it.
struct DebugFrame {
  bool gosub = false;      // a gosub frame; else a for frame
  std::uint16_t line = 0;  // the line it resumes in: a gosub's return line, a for's loop line (0: a direct line)
  char variable = 0;       // a for's variable (A-Z, a-z), 0 for a loop over an element
  int element = -1;        // a for's element of @ (-1: a variable)
  int limit = 0, step = 0; // a for's
};

// A stored line as a debugger shows it.
struct DebugLine {
  std::uint16_t number = 0;
  std::u16string text; // as `list` shows it, without the line end
  bool breakpoint = false;
  std::uint32_t hits = 0; // how often it was entered while the debugger watched
};

// Where a paused program stands and what it holds.
struct DebugSnapshot {
  std::uint16_t line = 0; // the line holding the statement about to run
  std::u16string lineText;
  std::size_t statementBegin = 0, statementEnd = 0; // the statement's columns in lineText
  std::array<std::int16_t, kVariableCount> globals{}, locals{};
  // Those that differ from what they held at the stop before.
  std::array<bool, kVariableCount> globalChanged{}, localChanged{};
  std::vector<DebugFrame> stack; // bottom first
  std::vector<DebugLine> lines;  // the current line among the lines around it, in stored order
  int currentLine = 0;           // its index in lines
  int arrayFirst = 0;            // the index of array[0] in @
  std::vector<std::int16_t> array;
  int arrayLength = 0; // elements in @
};

// The line number a listed line on `row` of the screen starts with (blanks
// before it skipped), or 0. Read while the screen holds still (a line request).
std::uint16_t ListedLineNumber(const Screen& screen, int row);

class Debugger final : public StatementObserver {
public:
  // Installs itself as the interpreter's observer, its attention bit clear: call
  // before the interpreter thread starts, and destroy after it has ended.
  explicit Debugger(Interpreter& interpreter);
  ~Debugger() override;
  Debugger(const Debugger&) = delete;
  Debugger& operator=(const Debugger&) = delete;

  // Called on the interpreter thread as it parks (true) and as it goes on
  // (false). Set before the interpreter thread starts.
  void OnPauseChange(std::function<void(bool paused)> listener);

  // Whether a face shows the debugger: while it does, every statement is watched
  // (hit counts, pause). Not watching any more releases a parked program.
  void Watch(bool watching);
  bool Watching() const { return watching_.load(); }

  bool ToggleBreakpoint(std::uint16_t line); // true: it is set now
  bool HasBreakpoint(std::uint16_t line) const;
  void ClearBreakpoints();

  // Stop at the next statement of the program (now, or in the next run).
  void Pause();
  // While parked: go on (Continue), stop at the next statement (Step), at the
  // next one outside any gosub the current statement makes (StepOver), at the
  // next one outside the current subroutine (StepOut), at the first statement of
  // `line` (RunTo). Breakpoints stop each of them. False when not parked.
  bool Continue();
  bool Step();
  bool StepOver();
  bool StepOut();
  bool RunTo(std::uint16_t line);

  bool Paused() const;
  // Paused, stepping (a step, step over, step out or run to a line was asked
  // for and has not stopped yet) or running, read at once, so that a step
  // landing meanwhile cannot make it look neither paused nor stepping. A step
  // ends with the run it is in, as the next direct statement finds: a face
  // that sees the run ended (the console's own line asked for) knows it before.
  enum class Motion { kRunning, kStepping, kPaused };
  Motion CurrentMotion() const;
  // While parked: the snapshot, with `before` and `after` lines around the
  // current one and `count` elements of @ from about `around` - count / 2.
  std::optional<DebugSnapshot> Snapshot(int before, int after, int around, int count);
  // While parked: a variable (A-Z, a-z) or an element set; false when not parked,
  // the name or index is not there or the value is outside -32768..32767.
  bool SetVariable(char name, int value);
  bool SetElement(int index, int value);
  // While parked: "NAME=VALUE" or "@(INDEX)=VALUE" (blanks allowed around the
  // parts) set as SetVariable or SetElement sets it; false when it is not one.
  bool SetFromText(std::u16string_view text);
  // A value as typed: an optional sign and decimal digits, -32768..32767.
  static std::optional<int> ParseValue(std::u16string_view text);

  // StatementObserver: on the interpreter thread.
  Verdict AtStatement(const StatementPlace& place) override;

private:
  enum class Until { kNothing, kAnyStatement, kDepthAtMost, kLine };
  struct Command {
    Until until = Until::kNothing;
    int depth = 0;          // kDepthAtMost: the gosub depth
    std::uint16_t line = 0; // kLine
  };
  bool Resume(Command command);
  // Sets or clears the attention bits as there is something to watch for.
  void UpdateAttention();
  Verdict Park(const StatementPlace& place);

  Interpreter& interpreter_;
  std::atomic<bool> watching_{false};
  std::atomic<bool> pauseAsked_{false};
  std::atomic<bool> stepping_{false}; // a step or RunTo is under way
  std::array<std::atomic<bool>, 32768> breakpoints_{};
  std::atomic<int> breakpointCount_{0};

  // The interpreter thread's own: what stops it, and how often each line was
  // entered, by line number (a plain table: a few instructions a statement,
  // where LineCounts would look up each statement's record and read a clock).
  Command until_;
  std::array<std::uint32_t, 32768> hits_{};

  // Shared under mutex_: the parked state and the command that ends it.
  mutable std::mutex mutex_;
  std::condition_variable released_;
  bool parked_ = false;
  std::optional<Command> command_;
  StatementPlace place_;
  std::array<std::int16_t, kVariableCount> globalsBefore_{}, localsBefore_{}; // at the stop before
  std::array<std::int16_t, kVariableCount> globalsNow_{}, localsNow_{};       // at this stop, as it began
  std::function<void(bool)> listener_;
};

} // namespace vz
