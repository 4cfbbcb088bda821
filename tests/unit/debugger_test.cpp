// The debugger model on a session whose interpreter runs on its own thread, as a
// face drives it: breakpoints, pause and the steps, the snapshot while parked,
// values set while parked, BREAK, cont, errors and closing while attached; and
// programs paused at every line run as they run without it.
#include "control/debugger.h"
#include "control/debug_keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "console/virtual_keys.h"
#include "control/session.h"
#include "platform/posix_file_system.h"
#include "platform/system_services.h"
#include "script_run.h"
#include "tests/support/event_queue.h"
#include "tests/support/fakes.h"
#include "tests/support/program_maker.h"
#include "tests/support/run_comparison.h"

namespace vz {
namespace {

using namespace std::chrono_literals;

// Counts the stops the interpreter thread parks at, for a test thread to wait on.
class StopCounter {
public:
  explicit StopCounter(Debugger& debugger) {
    debugger.OnPauseChange([this](bool paused) {
      if (!paused) return;
      {
        std::lock_guard lock(mutex_);
        ++stops_;
      }
      changed_.notify_all();
    });
  }
  // Waits for a stop after the `seen` ones; false when `ended` says the run is
  // over first (it is looked at every few milliseconds) or after 5 seconds.
  template <class Ended>
  bool WaitPast(int seen, Ended ended) {
    std::unique_lock lock(mutex_);
    for (int i = 0; i < 1000; ++i) {
      if (stops_ > seen) return true;
      if (ended()) return false;
      changed_.wait_for(lock, 5ms);
    }
    return false;
  }
  int Stops() {
    std::lock_guard lock(mutex_);
    return stops_;
  }

private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int stops_ = 0;
};

class DebuggerTest : public ::testing::Test {
protected:
  DebuggerTest() { session.Start(); }
  ~DebuggerTest() override { session.Stop(); }

  // Types one line at the next line request, as the keyboard would.
  void TypeLine(std::u16string_view text) {
    for (;;) {
      const testing::UiEvent event = queue.Pop();
      if (event.type != testing::UiEvent::Type::InputRequest) continue;
      session.keyboard.OnInputRequest(event.kind);
      for (char16_t unit : text) session.keyboard.OnChar(unit);
      session.keyboard.OnChar(u'\r');
      return;
    }
  }
  void TypeProgram(std::initializer_list<std::u16string_view> lines) {
    for (const auto line : lines) TypeLine(line);
  }
  // Waits for the next stop and takes its snapshot.
  DebugSnapshot NextStop() {
    const int seen = stops;
    EXPECT_TRUE(counter.WaitPast(seen, [] { return false; })) << "no stop";
    ++stops;
    std::optional<DebugSnapshot> shot = debugger.Snapshot(2, 2, 0, 4);
    EXPECT_TRUE(shot.has_value());
    return shot.value_or(DebugSnapshot{});
  }
  static std::u16string Statement(const DebugSnapshot& shot) {
    return shot.lineText.substr(shot.statementBegin, shot.statementEnd - shot.statementBegin);
  }
  // Waits until the program is back at the console prompt and what was printed
  // since the start holds `text`.
  void ExpectPrinted(std::u16string_view text) {
    for (int i = 0; i < 500 && Printed().find(text) == std::u16string::npos; ++i) std::this_thread::sleep_for(5ms);
    EXPECT_NE(Printed().find(text), std::u16string::npos) << testing::ShownUnits(Printed());
  }
  std::u16string Printed() {
    std::lock_guard lock(surfaceMutex);
    return surface.printedText;
  }

  // The surface is written on the interpreter thread; the test reads it only
  // through Printed, which the transcript surface guards.
  class GuardedSurface final : public NullSurface {
  public:
    explicit GuardedSurface(std::mutex& mutex) : mutex_(mutex) {}
    void Transcript(char16_t unit, bool typed) override {
      if (typed) return;
      std::lock_guard lock(mutex_);
      printedText.push_back(unit);
    }
    std::u16string printedText;

  private:
    std::mutex& mutex_;
  };
  std::mutex surfaceMutex;
  GuardedSurface surface{surfaceMutex};
  testing::EventQueue queue;
  platform::SystemServices services;
  platform::PosixFileSystem files;
  Session session{surface, queue, services, files};
  Debugger debugger{session.interpreter};
  StopCounter counter{debugger};
  int stops = 0;
};

TEST_F(DebuggerTest, ABreakpointStopsEachTimeItsLineIsEntered) {
  debugger.Watch(true);
  TypeProgram({u"10 for I=1 to 3", u"20 A=A+I:B=I", u"30 next", u"40 print A"});
  EXPECT_TRUE(debugger.ToggleBreakpoint(20));
  TypeLine(u"run");
  for (int round = 1; round <= 3; ++round) {
    const DebugSnapshot shot = NextStop();
    EXPECT_EQ(shot.line, 20);
    EXPECT_EQ(Statement(shot), u"A=A+I");
    EXPECT_EQ(shot.globals['I' - 'A'], round);
    EXPECT_EQ(shot.lines[shot.currentLine].hits, static_cast<std::uint32_t>(round));
    EXPECT_TRUE(shot.lines[shot.currentLine].breakpoint);
    ASSERT_EQ(shot.stack.size(), 1u);
    EXPECT_FALSE(shot.stack[0].gosub);
    EXPECT_EQ(shot.stack[0].variable, 'I');
    EXPECT_EQ(shot.stack[0].limit, 3);
    EXPECT_EQ(shot.stack[0].step, 1);
    EXPECT_EQ(shot.stack[0].line, 10);
    // The loop moved I on since the stop before; A was added to at once.
    EXPECT_EQ(shot.globalChanged['I' - 'A'], true);
    EXPECT_EQ(shot.globalChanged['Z' - 'A'], false);
    EXPECT_TRUE(debugger.Continue());
  }
  ExpectPrinted(u"6\nOK");
  EXPECT_FALSE(debugger.ToggleBreakpoint(20));
}

// A line of separators only is entered as tron prints it, but holds no
// statement to stop before: its breakpoint lets the run pass, a step goes on
// to the next line's first statement.
TEST_F(DebuggerTest, ALineOfSeparatorsOnlyIsCountedButNeverStopsTheRun) {
  debugger.Watch(true);
  TypeProgram({u"10 for I=1 to 2", u"20 :", u"30 next", u"40 A=1"});
  debugger.ToggleBreakpoint(20);
  debugger.ToggleBreakpoint(40);
  TypeLine(u"run");
  DebugSnapshot shot = NextStop();
  EXPECT_EQ(shot.line, 40);
  ASSERT_EQ(shot.lines.size(), 3u);
  EXPECT_EQ(shot.lines[0].number, 20);
  EXPECT_EQ(shot.lines[0].hits, 2u);
  EXPECT_TRUE(shot.lines[0].breakpoint);
  EXPECT_TRUE(debugger.Continue());
  ExpectPrinted(u"OK");
}

// The panel's keys, one rule for every face: the function keys always; the
// letters while paused and while a step asked for has not stopped (a key
// pressed faster than a step lands is never the program's), from the moment
// the step is given, but not once its run has ended; other typing is held back
// only while paused.
TEST_F(DebuggerTest, TheKeysAreThePanelsWhilePausedOrStepping) {
  using enum DebugCommand;
  struct Case {
    DebugKeyPress key;
    DebugCommand idle, paused, stepping, runEnded;
  };
  const int f8 = vk::kF1 + 7;
  const Case cases[] = {
      {{vk::kF1 + 4, false, false, false, u""}, kContinue, kContinue, kContinue, kContinue},
      {{f8, false, false, false, u""}, kStep, kStep, kStep, kStep},
      {{f8, true, false, false, u""}, kStepOver, kStepOver, kStepOver, kStepOver},
      {{f8, false, true, false, u""}, kStepOut, kStepOut, kStepOut, kStepOut},
      {{vk::kF1 + 8, false, false, false, u""}, kBreakpoint, kBreakpoint, kBreakpoint, kBreakpoint},
      {{'S', false, false, false, u"s"}, kNone, kStep, kStep, kNone},
      {{'S', true, false, false, u"S"}, kNone, kStep, kStep, kNone},
      {{0, false, false, false, u"c"}, kNone, kContinue, kContinue, kNone},
      {{0, false, false, false, u"o"}, kNone, kStepOver, kStepOver, kNone},
      {{0, false, false, false, u"u"}, kNone, kStepOut, kStepOut, kNone},
      {{0, false, false, false, u"b"}, kNone, kBreakpoint, kBreakpoint, kNone},
      {{0, false, false, false, u"="}, kNone, kSetValue, kSetValue, kNone},
      {{0, false, false, false, u"x"}, kNone, kHeld, kNone, kNone},
      {{'S', false, true, false, u"\x13"}, kNone, kHeld, kNone, kNone}, // Ctrl+S
      {{'S', false, false, true, u"s"}, kNone, kHeld, kNone, kNone},    // Alt+S
  };
  const auto check = [&](DebugCommand Case::*expected, bool atConsolePrompt, const char* state) {
    for (const Case& c : cases) {
      EXPECT_EQ(DebugCommandOf(c.key, debugger, atConsolePrompt), c.*expected)
          << state << ": key " << c.key.virtualKey << " text " << testing::ShownUnits(c.key.text);
    }
  };
  check(&Case::idle, false, "idle");
  TypeProgram({u"10 B=waitchar:print B"});
  debugger.Pause();
  TypeLine(u"run");
  NextStop();
  check(&Case::paused, false, "paused");
  ASSERT_TRUE(debugger.Step()); // into waitchar, which waits for a character
  EXPECT_EQ(debugger.CurrentMotion(), Debugger::Motion::kStepping);
  check(&Case::stepping, false, "stepping");
  for (;;) {
    const testing::UiEvent event = queue.Pop();
    if (event.type != testing::UiEvent::Type::InputRequest) continue;
    session.keyboard.OnInputRequest(event.kind);
    session.keyboard.OnChar(u'x');
    break;
  }
  EXPECT_EQ(NextStop().globals['B' - 'A'], 'x');
  EXPECT_EQ(debugger.CurrentMotion(), Debugger::Motion::kPaused);
  ASSERT_TRUE(debugger.Step()); // the last statement: the run ends before a stop
  ExpectPrinted(u"120\nOK");
  check(&Case::runEnded, true, "run ended");
}

// After a next loops back into its for's line, the statement about to run is
// the one after the for, though the current line still names the next's.
TEST_F(DebuggerTest, TheStatementAboutToRunIsTheExecutionPositions) {
  debugger.Watch(true);
  TypeProgram({u"10 for I=1 to 2:A=A+I", u"20 next:print A"});
  debugger.Pause();
  TypeLine(u"run");
  std::u16string seen;
  for (int i = 0; i < 6; ++i) {
    const DebugSnapshot shot = NextStop();
    seen += std::u16string(shot.line == 10 ? u"10:" : u"20:") + Statement(shot) + u" ";
    debugger.Step();
  }
  EXPECT_EQ(seen, u"10:for I=1 to 2 10:A=A+I 20:next 10:A=A+I 20:next 20:print A ");
  ExpectPrinted(u"3\nOK");
}

TEST_F(DebuggerTest, StepsOverAndOutOfNestedSubroutines) {
  debugger.Watch(true);
  TypeProgram({u"10 A=1:gosub 100:A=3", u"20 end", u"100 B=1:gosub 200:B=3", u"110 return", u"200 C=1", u"210 return"});
  debugger.Pause();
  TypeLine(u"run");
  EXPECT_EQ(Statement(NextStop()), u"A=1");
  debugger.Step();
  EXPECT_EQ(Statement(NextStop()), u"gosub 100");
  debugger.StepOver(); // the whole call runs
  DebugSnapshot shot = NextStop();
  EXPECT_EQ(Statement(shot), u"A=3");
  EXPECT_EQ(shot.globals['B' - 'A'], 3);
  EXPECT_EQ(shot.globals['C' - 'A'], 1);
  EXPECT_TRUE(shot.stack.empty());
  debugger.Continue();
  ExpectPrinted(u"OK");

  debugger.ToggleBreakpoint(200);
  TypeLine(u"run");
  shot = NextStop();
  EXPECT_EQ(shot.line, 200);
  ASSERT_EQ(shot.stack.size(), 2u);
  EXPECT_TRUE(shot.stack[0].gosub && shot.stack[1].gosub);
  EXPECT_EQ(shot.stack[0].line, 10);
  EXPECT_EQ(shot.stack[1].line, 100);
  debugger.StepOut(); // back in 100 after its gosub
  shot = NextStop();
  EXPECT_EQ(shot.line, 100);
  EXPECT_EQ(Statement(shot), u"B=3");
  debugger.StepOut();
  EXPECT_EQ(Statement(NextStop()), u"A=3");
  debugger.StepOut(); // at the top level: runs on to the end
  ExpectPrinted(u"OK\nOK");
  EXPECT_FALSE(debugger.Paused());
}

TEST_F(DebuggerTest, RunsToALine) {
  debugger.Watch(true);
  TypeProgram({u"10 A=1", u"20 A=2", u"30 A=3", u"40 print A"});
  debugger.Pause();
  TypeLine(u"run");
  EXPECT_EQ(NextStop().line, 10);
  debugger.RunTo(30);
  const DebugSnapshot shot = NextStop();
  EXPECT_EQ(shot.line, 30);
  EXPECT_EQ(shot.globals[0], 2);
  debugger.Continue();
  ExpectPrinted(u"3\nOK");
}

// An error inside a subroutine reports as it does without the debugger, and
// the next run stops at its breakpoint again with an empty stack.
TEST_F(DebuggerTest, AnErrorInASubroutineIsReportedAsWithoutIt) {
  TypeProgram({u"10 gosub 100", u"20 print 9", u"100 A=1", u"110 A=@(-1)"});
  debugger.ToggleBreakpoint(110);
  TypeLine(u"run");
  DebugSnapshot shot = NextStop();
  EXPECT_EQ(shot.stack.size(), 1u);
  debugger.Continue();
  ExpectPrinted(u"Out of Array Subscription in 110");
  TypeLine(u"run");
  shot = NextStop();
  EXPECT_EQ(shot.line, 110);
  EXPECT_EQ(shot.stack.size(), 1u);
  EXPECT_EQ(shot.lines[shot.currentLine].hits, 2u);
  debugger.Continue();
}

// BREAK while paused stops before the statement as the key does; cont goes on
// from there, the breakpoint and the pause no longer in the way.
TEST_F(DebuggerTest, BreakWhileParkedThenCont) {
  TypeProgram({u"10 A=1", u"20 A=A+1", u"30 print A"});
  debugger.ToggleBreakpoint(20);
  TypeLine(u"run");
  NextStop();
  RequestBreak(session.interpreter.Attention());
  ExpectPrinted(u"Break in 20");
  EXPECT_FALSE(debugger.Paused());
  debugger.ToggleBreakpoint(20);
  TypeLine(u"cont");
  ExpectPrinted(u"2\nOK");
}

TEST_F(DebuggerTest, ValuesAreSetOnlyWhileParked) {
  debugger.Watch(true);
  TypeProgram({u"10 gosub 100:print A;B;@(5)", u"20 end", u"100 a=7", u"110 B=a:return"});
  EXPECT_FALSE(debugger.SetVariable('A', 1)); // not parked
  debugger.ToggleBreakpoint(110);
  TypeLine(u"run");
  DebugSnapshot shot = NextStop();
  EXPECT_EQ(shot.locals[0], 7);
  EXPECT_TRUE(shot.localChanged[0]);
  EXPECT_TRUE(debugger.SetVariable('A', -32768));
  EXPECT_TRUE(debugger.SetVariable('a', 32767)); // the subroutine's own a
  EXPECT_TRUE(debugger.SetElement(5, 42));
  EXPECT_FALSE(debugger.SetElement(-1, 1));
  EXPECT_FALSE(debugger.SetElement(shot.arrayLength, 1));
  EXPECT_FALSE(debugger.SetVariable('A', 32768));
  EXPECT_FALSE(debugger.SetVariable('#', 1));
  // As typed into a face's prompt.
  EXPECT_TRUE(debugger.SetFromText(u" Z = 12 "));
  EXPECT_TRUE(debugger.SetFromText(u"@(6)=-3"));
  for (const auto bad : {u"Z", u"=5", u"ZZ=5", u"@(6=1", u"@()=1", u"@(-1)=1", u"\u00C4=1", u"Z=x"})
    EXPECT_FALSE(debugger.SetFromText(bad)) << testing::ShownUnits(bad);
  shot = *debugger.Snapshot(0, 0, 5, 3);
  EXPECT_EQ(shot.globals['Z' - 'A'], 12);
  EXPECT_EQ(shot.arrayFirst, 4);
  EXPECT_EQ(shot.array, (std::vector<std::int16_t>{0, 42, -3}));
  debugger.Continue();
  ExpectPrinted(u"-327683276742\nOK");
}

TEST(DebuggerValue, ParsesWhatIsTyped) {
  EXPECT_EQ(Debugger::ParseValue(u" -32768 "), -32768);
  EXPECT_EQ(Debugger::ParseValue(u"+12"), 12);
  EXPECT_EQ(Debugger::ParseValue(u"32767"), 32767);
  for (const auto bad : {u"", u"-", u"32768", u"1e3", u"0x10", u"123456", u"1 2"})
    EXPECT_EQ(Debugger::ParseValue(bad), std::nullopt) << testing::ShownUnits(bad);
}

TEST(DebuggerListedLine, IsTheNumberARowStartsWith) {
  NullSurface nowhere;
  Screen screen(nowhere);
  screen.Clear();
  const auto put = [&](int row, std::u16string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      screen.cellChar[Screen::CellIndex(static_cast<int>(i), row)] = text[i];
  };
  put(0, u"20 A=1");
  put(1, u"  150 print");
  put(2, u"print 20");
  put(3, u"99999 x");
  EXPECT_EQ(ListedLineNumber(screen, 0), 20);
  EXPECT_EQ(ListedLineNumber(screen, 1), 150);
  EXPECT_EQ(ListedLineNumber(screen, 2), 0);
  EXPECT_EQ(ListedLineNumber(screen, 3), 0); // no line number
  EXPECT_EQ(ListedLineNumber(screen, 4), 0);
  EXPECT_EQ(ListedLineNumber(screen, -1), 0);
}

// Closing the face releases a parked interpreter thread.
TEST_F(DebuggerTest, ClosingReleasesAParkedThread) {
  TypeProgram({u"10 A=A+1:goto 10"});
  debugger.ToggleBreakpoint(10);
  TypeLine(u"run");
  NextStop();
  auto stopped = std::async(std::launch::async, [this] { session.Stop(); });
  ASSERT_EQ(stopped.wait_for(3s), std::future_status::ready) << "the interpreter thread did not end";
  EXPECT_TRUE(session.Finished());
}

// Nothing to watch for: the attention bit stays clear, so nothing changes.
// Watching asks for every statement; a breakpoint only for entering its line.
TEST_F(DebuggerTest, SetsItsAttentionBitsOnlyWhenWatching) {
  Interpreter& interpreter = session.interpreter;
  auto bits = [&] { return interpreter.Attention().load() & (kAttentionObserver | kAttentionLineWatch); };
  EXPECT_EQ(bits(), 0u);
  debugger.ToggleBreakpoint(5);
  EXPECT_EQ(bits(), kAttentionLineWatch);
  EXPECT_TRUE(interpreter.LineWatched(5));
  EXPECT_FALSE(interpreter.LineWatched(6));
  debugger.ToggleBreakpoint(5);
  EXPECT_EQ(bits(), 0u);
  EXPECT_FALSE(interpreter.LineWatched(5));
  debugger.Watch(true);
  EXPECT_EQ(bits(), kAttentionObserver);
  debugger.Watch(false);
  EXPECT_EQ(bits(), 0u);
  debugger.ToggleBreakpoint(7);
  debugger.ToggleBreakpoint(9);
  debugger.ClearBreakpoints();
  EXPECT_EQ(bits(), 0u);
  EXPECT_FALSE(interpreter.LineWatched(7));
  EXPECT_FALSE(interpreter.LineWatched(9));
}

// A failed assertion leaves the test while the run goes on: it is ended first.
struct EndsRun {
  std::thread& runner;
  Interpreter& interpreter;
  ~EndsRun() {
    if (!runner.joinable()) return;
    interpreter.RequestQuit();
    runner.join();
  }
};

// What the token reader holds as each line's first statement starts.
struct LineState {
  std::uint16_t line;
  std::array<std::int16_t, kVariableCount> globals;
};

class LineRecorder final : public StatementObserver {
public:
  explicit LineRecorder(Interpreter& interpreter) : interpreter_(interpreter) {}
  Verdict AtStatement(const StatementPlace& place) override {
    if (!place.directMode && place.lineStart && !place.lineEnd) {
      LineState state{place.line, {}};
      std::copy(interpreter_.Globals().begin(), interpreter_.Globals().end(), state.globals.begin());
      states.push_back(state);
    }
    return Verdict::kRun;
  }
  std::vector<LineState> states;

private:
  Interpreter& interpreter_;
};

// Paused at the first statement of every line entered and continued, a program
// leaves all that a plain run leaves, and each stop shows the line and variables
// the token reader had there.
TEST(DebuggerRuns, PausedAtEveryLineAsAPlainRun) {
  testing::TemporaryFolder folder;
  testing::RandomChoices choices(20270105u);
  testing::ProgramMaker<testing::RandomChoices> maker(choices);
  const auto file = folder / "debugged.qm";
  for (int round = 0; round < 60; ++round) {
    const std::string program = maker.Program();
    testing::WriteBytes(file, testing::Utf16Bytes(testing::ProgramFileText(program)));
    testing::ScriptRun read, plain, debugged;
    read.interpreter->UseCompiledCode(false);
    LineRecorder recorder(*read.interpreter);
    read.interpreter->Observe(&recorder);
    const int status = read.Run(file, 5s);
    ASSERT_NE(status, -1);
    ASSERT_EQ(plain.Run(file, 5s), status);

    Debugger debugger(*debugged.interpreter);
    StopCounter counter(debugger);
    for (int line = 1; line < 400; ++line) debugger.ToggleBreakpoint(static_cast<std::uint16_t>(line));
    std::atomic<bool> ended{false};
    int debuggedStatus = 0;
    std::thread runner([&] {
      debuggedStatus = debugged.Run(file, 20s);
      ended.store(true);
    });
    const EndsRun endsRun{runner, *debugged.interpreter};
    std::size_t stop = 0;
    std::map<std::uint16_t, std::uint32_t> entries; // as tron would have printed them so far
    for (; counter.WaitPast(static_cast<int>(stop), [&] { return ended.load(); }); ++stop) {
      const std::optional<DebugSnapshot> shot = debugger.Snapshot(0, 0, 0, 0);
      ASSERT_TRUE(shot.has_value() && shot->lines.size() == 1);
      ASSERT_LT(stop, recorder.states.size()) << program;
      EXPECT_EQ(shot->line, recorder.states[stop].line) << "stop " << stop << " of\n" << program;
      EXPECT_EQ(shot->globals, recorder.states[stop].globals) << "stop " << stop << " of\n" << program;
      EXPECT_EQ(shot->lines.at(0).hits, ++entries[shot->line]) << "stop " << stop << " of\n" << program;
      ASSERT_TRUE(debugger.Continue());
    }
    runner.join();
    EXPECT_EQ(stop, recorder.states.size()) << program;
    EXPECT_EQ(debuggedStatus, status);
    EXPECT_EQ(testing::RunDifference(plain, debugged), "") << program;
    if (::testing::Test::HasFailure()) return;
  }
}

// A breakpoint set while the program runs stops it before the first statement
// of its line, whether the line is entered by a jump or from the line above,
// on both paths.
TEST(DebuggerRuns, ABreakpointSetWhileRunningStopsAtItsLinesFirstStatement) {
  struct Case {
    bool compiled;
    std::uint16_t line;
    std::u16string statement;
  };
  const Case cases[] = {{false, 10, u"A=A+1"}, {false, 20, u"C=C+1"}, {true, 10, u"A=A+1"}, {true, 20, u"C=C+1"}};
  testing::TemporaryFolder folder;
  const auto file = folder / "endless.qm";
  testing::WriteBytes(file, testing::Utf16Bytes(testing::ProgramFileText("10 A=A+1:B=B+1\n20 C=C+1:goto 10\n")));
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.compiled ? "compiled" : "token reader") << ", line " << c.line);
    testing::ScriptRun run;
    run.interpreter->UseCompiledCode(c.compiled);
    Debugger debugger(*run.interpreter);
    StopCounter counter(debugger);
    std::atomic<bool> ended{false};
    std::thread runner([&] {
      run.Run(file, 20s);
      ended.store(true);
    });
    const EndsRun endsRun{runner, *run.interpreter};
    std::this_thread::sleep_for(20ms);
    debugger.ToggleBreakpoint(c.line);
    ASSERT_TRUE(counter.WaitPast(0, [&] { return ended.load(); }));
    const std::optional<DebugSnapshot> shot = debugger.Snapshot(0, 0, 0, 0);
    ASSERT_TRUE(shot.has_value());
    EXPECT_EQ(shot->line, c.line);
    EXPECT_EQ(shot->lineText.substr(shot->statementBegin, shot->statementEnd - shot->statementBegin), c.statement);
    // A stop before line 10's first statement: each round left A, B and C equal.
    EXPECT_EQ(shot->globals['A' - 'A'], shot->globals['B' - 'A']);
    EXPECT_EQ(shot->globals['B' - 'A'], shot->globals['C' - 'A'] + (c.line == 20 ? 1 : 0));
  }
}

// Stepped through by a random mix of steps, steps over and out, runs to a line
// and continues, breakpoints coming and going, a program still leaves all that a
// plain run leaves.
TEST(DebuggerRuns, SteppedAtRandomAsAPlainRun) {
  testing::TemporaryFolder folder;
  testing::RandomChoices choices(20270106u);
  testing::ProgramMaker<testing::RandomChoices> maker(choices);
  const auto file = folder / "stepped.qm";
  for (int round = 0; round < 60; ++round) {
    const std::string program = maker.Program();
    testing::WriteBytes(file, testing::Utf16Bytes(testing::ProgramFileText(program)));
    testing::ScriptRun plain, debugged;
    const int status = plain.Run(file, 5s);
    ASSERT_NE(status, -1);
    Debugger debugger(*debugged.interpreter);
    StopCounter counter(debugger);
    debugger.Pause();
    std::atomic<bool> ended{false};
    int debuggedStatus = 0;
    std::thread runner([&] {
      debuggedStatus = debugged.Run(file, 20s);
      ended.store(true);
    });
    const EndsRun endsRun{runner, *debugged.interpreter};
    for (int stop = 0; counter.WaitPast(stop, [&] { return ended.load(); }); ++stop) {
      ASSERT_TRUE(debugger.Snapshot(1, 1, 0, 2).has_value());
      const std::uint16_t line = static_cast<std::uint16_t>(10 * (1 + choices(16)));
      switch (choices(7)) {
      case 0: debugger.ToggleBreakpoint(line); [[fallthrough]];
      case 1: ASSERT_TRUE(debugger.Step()); break;
      case 2: ASSERT_TRUE(debugger.StepOver()); break;
      case 3: ASSERT_TRUE(debugger.StepOut()); break;
      case 4: ASSERT_TRUE(debugger.RunTo(line)); break;
      case 5: debugger.Pause(); [[fallthrough]];
      default: ASSERT_TRUE(debugger.Continue()); break;
      }
    }
    runner.join();
    EXPECT_EQ(debuggedStatus, status);
    EXPECT_EQ(testing::RunDifference(plain, debugged), "") << program;
    if (::testing::Test::HasFailure()) return;
  }
}

} // namespace
} // namespace vz
