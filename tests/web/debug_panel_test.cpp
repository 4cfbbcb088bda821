// The web face's debug panel without a browser: which keys and buttons are the
// debugger's, the JSON the page lays out (escaped whatever a line holds), and
// the face itself driven as the page drives it, the test thread draining the
// UI queue as the browser's event loop does: a stop reaches the page only
// through a drain, never inside the interpreter thread's call.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "console/virtual_keys.h"
#include "web/debug_json.h"
#include "web/debug_keys.h"
#include "web/web_face.h"

namespace vz::web {
namespace {

using namespace std::chrono_literals;

constexpr int kF5 = vk::kF1 + 4, kF8 = vk::kF1 + 7, kF9 = vk::kF1 + 8, kF12 = vk::kF1 + 11;

struct KeyCase {
  DebugKey key;
  bool open, paused;
  DebugAction action;
};

TEST(WebDebugKeys, AreTheDebuggersOnlyWhileThePanelIsOpen) {
  constexpr DebugKey kF8Shift{kF8, true}, kF8Ctrl{kF8, false, true}, kF8CtrlShift{kF8, true, true};
  const KeyCase cases[] = {
      {{kF12}, false, false, DebugAction::Panel},
      {{kF12}, true, true, DebugAction::Panel},
      {{kF12, false, false, true}, true, false, DebugAction::None}, // Alt+F12 is not the panel's
      {{kF5}, false, false, DebugAction::None},                     // closed: F5, F8, F9 go on as before
      {{kF8}, false, true, DebugAction::None},
      {{kF9}, false, false, DebugAction::None},
      {{kF5}, true, false, DebugAction::Continue},
      {{kF8}, true, false, DebugAction::Step},
      {kF8Shift, true, true, DebugAction::StepOver},
      {kF8Ctrl, true, true, DebugAction::StepOut},
      {kF8CtrlShift, true, true, DebugAction::StepOut},
      {{kF9}, true, false, DebugAction::Breakpoint},
      {{'C', false, false, false, u'c'}, true, true, DebugAction::Continue},
      {{'S', true, false, false, u'S'}, true, true, DebugAction::Step},
      {{'O', false, false, false, u'o'}, true, true, DebugAction::StepOver},
      {{'U', false, false, false, u'u'}, true, true, DebugAction::StepOut},
      {{'B', false, false, false, u'b'}, true, true, DebugAction::Breakpoint},
      {{'S', false, false, false, u's'}, true, false, DebugAction::None},   // running: letters are the program's
      {{'X', false, false, false, u'x'}, true, true, DebugAction::Swallow}, // paused: other typing waits
      {{vk::kReturn, false, false, false, u'\r'}, true, true, DebugAction::Swallow},
      {{'C', false, true, false, 0}, true, true, DebugAction::None}, // Ctrl+C is BREAK still
      {{vk::kUp}, true, true, DebugAction::None},
      {{0, false, false, false, u'\u3063'}, true, true, DebugAction::Swallow}, // no letter beyond ASCII
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << c.key.virtualKey << " unit " << int{c.key.unit} << " open " << c.open
                                    << " paused " << c.paused);
    EXPECT_EQ(DebugActionOf(c.key, c.open, c.paused), c.action);
  }
}

TEST(WebDebugKeys, ButtonsNameTheirActions) {
  EXPECT_EQ(DebugActionNamed("panel"), DebugAction::Panel);
  EXPECT_EQ(DebugActionNamed("continue"), DebugAction::Continue);
  EXPECT_EQ(DebugActionNamed("step"), DebugAction::Step);
  EXPECT_EQ(DebugActionNamed("over"), DebugAction::StepOver);
  EXPECT_EQ(DebugActionNamed("out"), DebugAction::StepOut);
  EXPECT_EQ(DebugActionNamed("breakpoint"), DebugAction::Breakpoint);
  for (const std::string_view name : {"", "Step", "swallow", "none", "step "}) EXPECT_FALSE(DebugActionNamed(name));
}

TEST(WebDebugJson, RunningGivesOnlyTheState) {
  EXPECT_EQ(DebugJson(true, true, std::nullopt),
            u"{\"open\":true,\"paused\":false,\"state\":\"Running (F8 pauses at the next statement)\"}");
  EXPECT_EQ(DebugJson(false, false, std::nullopt),
            u"{\"open\":false,\"paused\":false,"
            u"\"state\":\"Not running (F8 pauses the next run at its first statement)\"}");
}

TEST(WebDebugJson, APausedSnapshotWithEveryPartEscaped) {
  DebugSnapshot shot;
  shot.line = 20;
  shot.lineText = u"20 print \"a\\b\":A=1";
  shot.statementBegin = 3;
  shot.statementEnd = 14;
  shot.lines = {{10, u"10 rem \x01\t\u3042", false, 1}, {20, shot.lineText, true, 2}};
  shot.currentLine = 1;
  shot.globals[0] = -32768;
  shot.globalChanged[0] = true;
  shot.locals[25] = 7;
  shot.stack = {{false, 10, 'I', -1, 3, 1}, {true, 30}, {false, 40, 0, 5, 9, -2}};
  shot.arrayFirst = 4;
  shot.array = {1, -2};
  shot.arrayLength = 100;
  const std::u16string json = DebugJson(true, true, shot);
  const auto has = [&json](std::u16string_view part) {
    EXPECT_NE(json.find(part), std::u16string::npos) << "no " << std::string(part.begin(), part.end());
  };
  has(u"{\"open\":true,\"paused\":true,\"state\":\"Paused in 20\",\"line\":20,\"lines\":[");
  has(u"{\"number\":10,\"text\":\"10 rem \\u0001\\t\u3042\",\"breakpoint\":false,\"hits\":1,\"current\":false},");
  has(u"{\"number\":20,\"text\":\"20 print \\\"a\\\\b\\\":A=1\",\"breakpoint\":true,\"hits\":2,\"current\":true,"
      u"\"statement\":[3,14]}]");
  has(u"\"globals\":[{\"name\":\"A\",\"value\":-32768,\"changed\":true},{\"name\":\"B\",\"value\":0,\"changed\":false}"
      u",");
  has(u"{\"name\":\"z\",\"value\":7,\"changed\":false}],");
  has(u"\"stack\":[\"for I to 3 step 1 (line 10)\",\"gosub, returns to 30\",\"for @(5) to 9 step -2 (line 40)\"],");
  has(u"\"arrayFirst\":4,\"arrayLength\":100,\"array\":[1,-2]}");
  EXPECT_EQ(json.back(), u'}');
}

// The face as the page drives it: its calls to the page counted, each noted
// with whether it came on the UI (test) thread. The face stops and joins the
// interpreter thread as it goes.
class WebFaceDebugging : public ::testing::Test {
protected:
  PageCalls Calls() {
    return PageCalls{
        .wake = [] {},
        .blinkTimer = [](bool) {},
        .refuse = [](std::u16string_view) {},
        .askAboutChanges = [] {},
        .ended = [] {},
        .debugChanged =
            [this] {
              ++changes;
              if (std::this_thread::get_id() != ui) offThread = true;
            },
    };
  }

  // Drains as the page's event loop does until `done` holds.
  template <class Done>
  bool DrainUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
      face.DrainEvents();
      if (done()) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }
  bool Waiting() {
    return DrainUntil([this] { return face.State() == FaceState::WaitingLine; });
  }
  void Type(std::u16string_view line) {
    ASSERT_TRUE(Waiting());
    for (const char16_t unit : line) face.Char(unit);
    face.Char(u'\r');
  }
  std::u16string Json() { return face.DebugJson(); }
  bool PausedIn(int line) {
    const std::string number = "\"line\":" + std::to_string(line) + ",";
    const std::u16string wanted(number.begin(), number.end());
    return DrainUntil([this, &wanted] { return Json().find(wanted) != std::u16string::npos; });
  }

  std::thread::id ui = std::this_thread::get_id();
  int changes = 0;
  bool offThread = false;
  BrowserFileSystem files{[](std::uint32_t) {}};
  WebFace face{Calls(), files};
};

TEST_F(WebFaceDebugging, AStopOpensThePanelThroughTheQueueAndTheButtonsStep) {
  face.Start();
  Type(u"10 A=1");
  Type(u"20 A=A+1:B=A");
  Type(u"30 print A;B");
  ASSERT_TRUE(Waiting());
  // F9 with the panel closed is the program's; on a line request with the
  // panel open it takes the listed line under the cursor.
  EXPECT_FALSE(face.DebugKeyDown({kF9}));
  Type(u"list");
  ASSERT_TRUE(Waiting());
  EXPECT_TRUE(face.DebugKeyDown({kF12}));
  EXPECT_TRUE(face.DebugPanelOpen());
  face.KeyDown(vk::kUp); // onto "30 print A;B"
  face.KeyDown(vk::kUp); // onto "20 A=A+1:B=A"
  EXPECT_TRUE(face.DebugKeyDown({kF9}));
  face.KeyDown(vk::kDown);
  face.KeyDown(vk::kDown);        // back on the empty row
  face.Debug(DebugAction::Panel); // closed again: the breakpoint stays
  EXPECT_FALSE(face.DebugPanelOpen());
  Type(u"run");
  // The stop is only posted by the interpreter thread; the drain opens the panel.
  ASSERT_TRUE(DrainUntil([this] { return face.DebugPanelOpen(); }));
  ASSERT_TRUE(PausedIn(20));
  EXPECT_NE(Json().find(u"\"statement\":[3,8]"), std::u16string::npos) << "A=A+1 marked";
  EXPECT_NE(Json().find(u"{\"name\":\"A\",\"value\":1,\"changed\":true}"), std::u16string::npos);
  // Typing waits while paused; a value typed into a cell is set, one out of
  // range is not.
  EXPECT_TRUE(face.DebugKeyDown({'X', false, false, false, u'x'}));
  EXPECT_TRUE(face.SetDebugVariable(u'A', u" 41 "));
  EXPECT_FALSE(face.SetDebugVariable(u'A', u"32768"));
  EXPECT_FALSE(face.SetDebugElement(-1, u"1"));
  face.Debug(DebugAction::Step);
  ASSERT_TRUE(DrainUntil([this] { return Json().find(u"\"statement\":[9,12]") != std::u16string::npos; }));
  EXPECT_NE(Json().find(u"{\"name\":\"A\",\"value\":42,\"changed\":true}"), std::u16string::npos);
  EXPECT_TRUE(face.DebugKeyDown({'C', false, false, false, u'c'})); // continue
  ASSERT_TRUE(Waiting());
  EXPECT_FALSE(offThread) << "the page was called from the interpreter thread";
  EXPECT_GT(changes, 0);
}

} // namespace
} // namespace vz::web
