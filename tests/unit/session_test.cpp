#include "control/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "console/surface.h"
#include "platform/posix_file_system.h"
#include "platform/system_services.h"
#include "tests/support/event_queue.h"

namespace vz {
namespace {

using namespace std::chrono_literals;

class SessionTest : public ::testing::Test {
protected:
  // Types one line at the next line request, as the keyboard would.
  void TypeLine(std::u16string_view text) {
    const testing::UiEvent event = queue.Pop();
    ASSERT_EQ(event.type, testing::UiEvent::Type::InputRequest);
    session.keyboard.OnInputRequest(event.kind);
    ASSERT_TRUE(session.keyboard.InputActive());
    for (char16_t unit : text) session.keyboard.OnChar(unit);
    session.keyboard.OnChar(u'\r');
    ASSERT_FALSE(session.keyboard.InputActive());
  }

  // Stop() must come back promptly; a hang fails here rather than blocking.
  void ExpectStopsPromptly() {
    auto stopped = std::async(std::launch::async, [this] { session.Stop(); });
    ASSERT_EQ(stopped.wait_for(3s), std::future_status::ready) << "the interpreter thread did not end";
    EXPECT_TRUE(session.Finished());
  }

  NullSurface surface;
  testing::EventQueue queue;
  platform::SystemServices services;
  platform::PosixFileSystem files;
  Session session{surface, queue, services, files};
};

struct StopCase {
  const char* name;
  std::u16string line; // what the interpreter is busy with when the face closes
};

class StopTest : public SessionTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopTest, ClosingEndsAndJoinsTheInterpreterThread) {
  session.Start();
  TypeLine(GetParam().line);
  std::this_thread::sleep_for(20ms); // let it get going
  ExpectStopsPromptly();
  session.Stop(); // a second stop is harmless
}

INSTANTIATE_TEST_SUITE_P(Busy, StopTest,
                         ::testing::Values(StopCase{"RunningALoop", u"for i=1 to 2:i=0:next"},
                                           StopCase{"SleepingInWaitms", u"waitms 30000"},
                                           StopCase{"WaitingForAKey", u"a=waitkey"},
                                           StopCase{"WaitingForALine", u"print 1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SessionTest, ExitEndsTheDriverAndPostsClose) {
  session.Start();
  TypeLine(u"exit");
  const testing::UiEvent event = queue.Pop();
  EXPECT_EQ(event.type, testing::UiEvent::Type::Close);
  EXPECT_TRUE(session.Finished());
  EXPECT_EQ(session.ExitStatus(), 0);
}

// A line feed that reached a line (no face types one) is never stored: listed
// or saved, the line would split into two that do not read back.
TEST_F(SessionTest, ALineHoldingALineFeedIsNotStored) {
  session.Start();
  for (const std::u16string_view line : {u"10 print \"a\nb\"", u"20 rem a\nb", u"30 print 1\n40 print 2"}) {
    TypeLine(line);
  }
  TypeLine(u"50 print 5");
  const testing::UiEvent event = queue.Pop(); // the interpreter waits: its state holds still
  ASSERT_EQ(event.type, testing::UiEvent::Type::InputRequest);
  const auto program = session.interpreter.ProgramArea().first(session.interpreter.ProgramSize());
  // Line 50 alone: its record (number, length, tokens) and the end mark.
  EXPECT_EQ(ReadU16(program.data()), 50);
  EXPECT_EQ(program.size(), ReadU16(program.data() + 2) + 2u);
  session.keyboard.OnInputRequest(event.kind);
  ExpectStopsPromptly();
}

TEST_F(SessionTest, AStoppedRequestIsNotTypedIntoAnyMore) {
  session.Start();
  const testing::UiEvent event = queue.Pop();
  session.keyboard.OnInputRequest(event.kind);
  ExpectStopsPromptly();
  // The UI side may still see keys for the request it had; answering it must
  // not block now that nobody takes the answer.
  auto typed = std::async(std::launch::async, [this] { session.keyboard.OnChar(u'\r'); });
  EXPECT_EQ(typed.wait_for(3s), std::future_status::ready);
}

} // namespace
} // namespace vz
