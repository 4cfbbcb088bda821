// A command injected by the UI side (a menu command: type-ahead and the break
// request) reaches a whole session in each of the interpreter's three states:
// waiting for a line, running a program, and waiting in input, waitchar or waitkey.
// The test thread plays the UI thread: it pops the session's events and hands
// them to the keyboard logic, as a face's event loop does.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "control/session.h"
#include "platform/posix_file_system.h"
#include "platform/system_services.h"
#include "tests/support/event_queue.h"
#include "tests/support/fakes.h"

namespace vz {
namespace {

using namespace std::chrono_literals;

// Everything written to the console as text and everything typed, in order.
class TranscriptLog final : public NullSurface {
public:
  void Transcript(char16_t unit, bool) override {
    text.push_back(unit);
    units.fetch_add(1, std::memory_order_relaxed);
  }

  std::u16string text;               // read only while the interpreter waits
  std::atomic<std::size_t> units{0}; // text's length, for watching a running program
};

class SessionInjection : public ::testing::Test {
protected:
  SessionInjection() {
    // Whatever goes wrong, the session ends: the loop below then sees it close.
    watchdog_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (!ended_.wait_for(lock, 20s, [this] { return done_; })) {
        session.interpreter.RequestQuit();
        session.channel.Release();
        services.Cancel();
      }
    });
  }
  ~SessionInjection() override {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    watchdog_.join();
    session.Stop();
  }

  // Handles the session's events until a request is waiting for the keyboard;
  // its kind, or nothing when the session closed.
  std::optional<InputKind> NextRequest() {
    for (;;) {
      const testing::UiEvent event = queue.Pop();
      switch (event.type) {
      case testing::UiEvent::Type::Close: return std::nullopt;
      case testing::UiEvent::Type::Char: session.keyboard.OnChar(event.ch); break;
      case testing::UiEvent::Type::InputRequest:
        session.keyboard.OnInputRequest(event.kind);
        if (session.keyboard.InputActive()) return event.kind;
        break;
      }
    }
  }

  // Types a line at the active line request; CR enters it.
  void Type(std::u16string_view text) {
    for (const char16_t unit : text) session.keyboard.OnChar(unit);
  }

  // The transcript from `mark` on.
  std::u16string Since(std::size_t mark) const { return log.text.substr(mark); }

  TranscriptLog log;
  testing::EventQueue queue;
  platform::SystemServices services;
  platform::PosixFileSystem files;
  Session session{log, queue, services, files};

private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread watchdog_;
};

TEST_F(SessionInjection, WaitingForALineTheCommandIsTypedWithoutABreak) {
  session.Start();
  ASSERT_EQ(NextRequest(), InputKind::Line);
  const std::size_t mark = log.text.size();
  ASSERT_TRUE(session.keyboard.InjectCommand(u"print 42\r"));
  // The cancel code answers the pending request with an empty line, which runs
  // nothing and clears the break; the command is typed at the next request.
  ASSERT_EQ(NextRequest(), InputKind::Line);
  EXPECT_EQ(Since(mark), u"print 42\n42\n");
  EXPECT_EQ(session.interpreter.Attention().load() & kAttentionBreak, 0u);
}

TEST_F(SessionInjection, ARunningProgramStopsWithTheBreakMessageThenTheCommandRuns) {
  session.Start();
  // Line 20 marks a pixel of the plane each round, so the test sees (through the
  // plane's atomic pixels) that the program runs there before it breaks it.
  for (const char16_t* line : {u"5 graph 2,4,4\r", u"10 A=waitkey\r", u"20 pset 0,0:goto 20\r"}) {
    ASSERT_EQ(NextRequest(), InputKind::Line);
    Type(line);
  }
  ASSERT_EQ(NextRequest(), InputKind::Line);
  Type(u"run\r");
  // Once the key is taken, the program runs on with no request pending.
  ASSERT_EQ(NextRequest(), InputKind::Key);
  const Colour blank = [&] {
    auto lock = session.plane.Lock();
    return session.plane.SharedPixel(0);
  }();
  // Read while the interpreter waits: from the answer on it may write again.
  const std::size_t mark = log.text.size();
  session.keyboard.OnKeyDown(65);
  for (;;) {
    auto lock = session.plane.Lock();
    if (session.plane.SharedPixel(0) != blank) break;
    lock.unlock();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(session.keyboard.InjectCommand(u"\fprint A\r"));
  ASSERT_EQ(NextRequest(), InputKind::Line);
  EXPECT_EQ(Since(mark), u"Break in 20\a\nOK\nprint A\n65\n");
  // The form feed cleared the console region (the rows below the plane) before
  // the command was typed.
  EXPECT_EQ(testing::RowText(session.screen, 2), u"print A");
  EXPECT_EQ(testing::RowText(session.screen, 3), u"65");
}

// A program that runs itself again is stopped by the break as any other: the
// break pressed while the driver restarts the run is not lost on the way.
TEST_F(SessionInjection, AProgramThatRunsItselfAgainStopsAtTheBreak) {
  session.Start();
  ASSERT_EQ(NextRequest(), InputKind::Line);
  Type(u"1 print \"x\";:run\r");
  ASSERT_EQ(NextRequest(), InputKind::Line);
  Type(u"run\r");
  // Wait until the program runs: a break asked for before the direct line
  // `run` is taken would be cleared by it.
  const std::size_t typed = log.units.load();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (log.units.load() == typed && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  ASSERT_GT(log.units.load(), typed) << "the program printed nothing";
  ASSERT_TRUE(session.keyboard.InjectCommand(u"print 5\r"));
  ASSERT_EQ(NextRequest(), InputKind::Line);
  const std::u16string tail = u"Break in 1\a\nOK\nprint 5\n5\n";
  ASSERT_GE(log.text.size(), tail.size());
  EXPECT_EQ(log.text.substr(log.text.size() - tail.size()), tail);
}

// A function waiting when the break arrives: the request is cancelled (the
// function gives the cancel answer) and the break is taken at the next place the
// statement loop looks, in the line of the waiting statement even when that
// statement ends its line or the whole program.
struct WaitingCase {
  const char* name;
  std::vector<const char16_t*> program;
  InputKind kind;
  const char16_t* printed; // from the break on
};

class SessionInjectionWhileWaiting : public SessionInjection, public ::testing::WithParamInterface<WaitingCase> {};

TEST_P(SessionInjectionWhileWaiting, TheRequestIsCancelledAndTheProgramStopsAtItsNextStatement) {
  session.Start();
  for (const char16_t* line : GetParam().program) {
    ASSERT_EQ(NextRequest(), InputKind::Line);
    Type(line);
  }
  ASSERT_EQ(NextRequest(), InputKind::Line);
  Type(u"run\r");
  ASSERT_EQ(NextRequest(), GetParam().kind);
  const std::size_t mark = log.text.size();
  ASSERT_TRUE(session.keyboard.InjectCommand(u"print A\r"));
  ASSERT_EQ(NextRequest(), InputKind::Line);
  EXPECT_EQ(Since(mark), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Functions, SessionInjectionWhileWaiting,
    ::testing::Values(
        WaitingCase{"Input", {u"10 A=input:print \"after\"\r"}, InputKind::Line, u"Break in 10\a\nOK\nprint A\n0\n"},
        WaitingCase{
            "Waitchar", {u"10 A=waitchar:print \"after\"\r"}, InputKind::Char, u"Break in 10\a\nOK\nprint A\n3\n"},
        WaitingCase{"Waitkey", {u"10 A=waitkey:print \"after\"\r"}, InputKind::Key, u"Break in 10\a\nOK\nprint A\n3\n"},
        WaitingCase{"LastStatementOfALine",
                    {u"10 A=waitkey\r", u"20 print \"late\"\r"},
                    InputKind::Key,
                    u"Break in 10\a\nOK\nprint A\n3\n"},
        WaitingCase{"LastStatementOfTheProgram",
                    {u"10 print \"first\"\r", u"20 A=waitkey\r"},
                    InputKind::Key,
                    u"Break in 20\a\nOK\nprint A\n3\n"},
        WaitingCase{"TracedLastStatementOfALine",
                    {u"5 tron\r", u"10 A=waitkey\r", u"20 print \"late\"\r"},
                    InputKind::Key,
                    u"Break in 10\a\nOK\nprint A\n3\n"}),
    [](const ::testing::TestParamInfo<WaitingCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vz
