// The web face's UI queue: a post never handles an event, so a command injected
// while a line is being typed (the injection posts the cancel code) is stored
// before anything answers the request, and is typed at the next one. The test
// thread plays the browser's main thread and drains the queue as its event loop
// does; the session's interpreter runs on its own thread.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "control/menu_command.h"
#include "control/session.h"
#include "platform/posix_file_system.h"
#include "platform/system_services.h"
#include "web/ui_queue.h"
#include "web/web_port.h"

namespace vz::web {
namespace {

using namespace std::chrono_literals;

TEST(UiQueueTest, EventsPostedWhileDrainingWaitForTheNextDrain) {
  int wakes = 0;
  UiQueue queue([&wakes] { ++wakes; });
  std::vector<UiEvent> handled;
  queue.Post({UiEvent::Kind::Char, 1});
  queue.Post({UiEvent::Kind::Char, 2});
  EXPECT_EQ(wakes, 1); // one wake-up asked for however many posts wait
  queue.Drain([&](const UiEvent& event) {
    handled.push_back(event);
    queue.Post({UiEvent::Kind::Char, event.value + 10});
    queue.Drain([&](const UiEvent& nested) { handled.push_back(nested); }); // does nothing
  });
  EXPECT_EQ(handled, (std::vector<UiEvent>{{UiEvent::Kind::Char, 1}, {UiEvent::Kind::Char, 2}}));
  EXPECT_EQ(wakes, 2);
  handled.clear();
  queue.Drain([&](const UiEvent& event) { handled.push_back(event); });
  EXPECT_EQ(handled, (std::vector<UiEvent>{{UiEvent::Kind::Char, 11}, {UiEvent::Kind::Char, 12}}));
  EXPECT_TRUE(queue.Empty());
}

class WebSessionInjection : public ::testing::Test {
protected:
  ~WebSessionInjection() override { session.Stop(); }

  // Drains as the page's event loop does until a request of this kind is active.
  bool DrainUntilActive(InputKind kind) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      queue.Drain([this](const UiEvent& event) {
        switch (event.kind) {
        case UiEvent::Kind::InputRequest: session.keyboard.OnInputRequest(static_cast<InputKind>(event.value)); break;
        case UiEvent::Kind::Char: session.keyboard.OnChar(static_cast<char16_t>(event.value)); break;
        case UiEvent::Kind::Close:
        case UiEvent::Kind::DebugPause: break;
        }
      });
      if (session.keyboard.InputActive() && session.keyboard.ActiveKind() == kind) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

  std::u16string Row(int row) const {
    std::u16string text;
    for (int column = 0; column < session.screen.columns; ++column) {
      const char16_t ch = session.screen.cellChar[static_cast<std::size_t>(Screen::CellIndex(column, row))];
      text.push_back(ch == 0 ? u' ' : ch);
    }
    return text.substr(0, text.find_last_not_of(u' ') + 1);
  }

  UiQueue queue{[] {}};
  WebPort port{queue, [](bool) {}, [] {}};
  NullSurface surface;
  platform::SystemServices services;
  platform::PosixFileSystem files;
  Session session{surface, port, services, files};
  CommandInjector injector{session.keyboard};
};

TEST_F(WebSessionInjection, ACommandInjectedWhileALineIsTypedRunsAtTheNextRequest) {
  session.Start();
  for (int round = 0; round < 5; ++round) {
    ASSERT_TRUE(DrainUntilActive(InputKind::Line));
    for (const char16_t unit : std::u16string_view(u"print 12")) session.keyboard.OnChar(unit);
    ASSERT_FALSE(injector.Inject(u"\fprint 34\r").has_value());
    // Nothing was handled inside the injection: the request is still the
    // keyboard's, with the half typed line on the screen.
    EXPECT_TRUE(session.keyboard.InputActive());
    EXPECT_FALSE(queue.Empty());
    ASSERT_TRUE(DrainUntilActive(InputKind::Line));
    EXPECT_EQ(Row(0), u"print 34");
    EXPECT_EQ(Row(1), u"34");
  }
}

} // namespace
} // namespace vz::web
