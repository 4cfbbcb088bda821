// The web face's debug panel without a browser: the buttons' names, the JSON
// the page lays out (escaped whatever a line holds), and the face itself
// driven as the page drives it, the test thread draining the UI queue as the
// browser's event loop does: a stop reaches the page only through a drain,
// never inside the interpreter thread's call.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "console/virtual_keys.h"
#include "web/debug_buttons.h"
#include "web/debug_json.h"
#include "web/web_face.h"

namespace vz::web {
namespace {

using namespace std::chrono_literals;

constexpr int kF8 = vk::kF1 + 7, kF9 = vk::kF1 + 8, kF12 = vk::kF1 + 11;

// A function key pressed alone.
constexpr DebugKeyPress Plain(int virtualKey) { return {virtualKey, false, false, false, {}}; }

TEST(WebDebugButtons, NameTheirCommands) {
  using enum DebugCommand;
  const std::pair<std::string_view, DebugCommand> commands[] = {
      {"continue", kContinue}, {"step", kStep}, {"over", kStepOver}, {"out", kStepOut}, {"breakpoint", kBreakpoint},
  };
  for (const auto& [name, command] : commands) {
    const std::optional<DebugButton> button = DebugButtonNamed(name);
    ASSERT_TRUE(button) << name;
    EXPECT_FALSE(button->panel) << name;
    EXPECT_EQ(button->command, command) << name;
  }
  ASSERT_TRUE(DebugButtonNamed("panel"));
  EXPECT_TRUE(DebugButtonNamed("panel")->panel);
  for (const std::string_view name : {"", "Step", "held", "none", "step "})
    EXPECT_FALSE(DebugButtonNamed(name)) << name;
}

TEST(WebDebugJson, RunningGivesOnlyTheState) {
  EXPECT_EQ(DebugJson(true, false, std::nullopt),
            u"{\"open\":true,\"paused\":false,\"state\":\"Running (F8 pauses at the next statement)\"}");
  EXPECT_EQ(DebugJson(false, true, std::nullopt),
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
  // A key-down as the page gives it: offered to the panel first, else typed.
  void Key(const DebugKeyPress& key) {
    if (face.DebugKeyDown(key)) return;
    face.KeyDown(key.virtualKey);
    for (const char16_t unit : key.text) face.Char(unit);
  }
  std::u16string Json() { return face.DebugJson(); }
  bool Heading(std::u16string_view state) {
    const std::u16string wanted = u"\"state\":\"" + std::u16string(state) + u"\"";
    return DrainUntil([this, &wanted] { return Json().find(wanted) != std::u16string::npos; });
  }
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
  EXPECT_FALSE(face.DebugKeyDown(Plain(kF9)));
  Type(u"list");
  ASSERT_TRUE(Waiting());
  EXPECT_TRUE(face.DebugKeyDown(Plain(kF12)));
  EXPECT_TRUE(face.DebugPanelOpen());
  face.KeyDown(vk::kUp); // onto "30 print A;B"
  face.KeyDown(vk::kUp); // onto "20 A=A+1:B=A"
  EXPECT_TRUE(face.DebugKeyDown(Plain(kF9)));
  face.KeyDown(vk::kDown);
  face.KeyDown(vk::kDown); // back on the empty row
  face.TogglePanel();      // closed again: the breakpoint stays
  EXPECT_FALSE(face.DebugPanelOpen());
  Type(u"run");
  // The stop is only posted by the interpreter thread; the drain opens the panel.
  ASSERT_TRUE(DrainUntil([this] { return face.DebugPanelOpen(); }));
  ASSERT_TRUE(PausedIn(20));
  EXPECT_NE(Json().find(u"\"statement\":[3,8]"), std::u16string::npos) << "A=A+1 marked";
  EXPECT_NE(Json().find(u"{\"name\":\"A\",\"value\":1,\"changed\":true}"), std::u16string::npos);
  // Typing waits while paused; a value typed into a cell is set, one out of
  // range is not.
  EXPECT_TRUE(face.DebugKeyDown({'X', false, false, false, u"x"}));
  EXPECT_TRUE(face.SetDebugVariable(u'A', u" 41 "));
  EXPECT_FALSE(face.SetDebugVariable(u'A', u"32768"));
  EXPECT_FALSE(face.SetDebugElement(-1, u"1"));
  face.Press(*DebugButtonNamed("step"));
  ASSERT_TRUE(DrainUntil([this] { return Json().find(u"\"statement\":[9,12]") != std::u16string::npos; }));
  EXPECT_NE(Json().find(u"{\"name\":\"A\",\"value\":42,\"changed\":true}"), std::u16string::npos);
  EXPECT_TRUE(face.DebugKeyDown({'C', false, false, false, u"c"})); // continue
  ASSERT_TRUE(Waiting());
  EXPECT_FALSE(offThread) << "the page was called from the interpreter thread";
  EXPECT_GT(changes, 0);
}

// A step key pressed again before the stepped statement stops is the panel's,
// at once or while waitchar, which the step runs into, waits: waitchar never
// sees it, and the character typed next answers it; the step then stops after it. The heading says a program
// runs while it waits for its own input, and not at the console's line.
TEST_F(WebFaceDebugging, AStepKeyPressedBeforeTheStepLandsIsNotTypedIntoTheProgram) {
  constexpr DebugKeyPress kS{'S', false, false, false, u"s"};
  face.Start();
  Type(u"10 B=waitchar:print B");
  ASSERT_TRUE(Waiting());
  Key(Plain(kF12));
  ASSERT_TRUE(Heading(u"Not running (F8 pauses the next run at its first statement)"));
  Key(Plain(kF8)); // the next run pauses at its first statement
  Type(u"run");
  ASSERT_TRUE(PausedIn(10));
  Key(kS); // into waitchar
  Key(kS); // again at once, before the step has stopped: the panel's
  ASSERT_TRUE(DrainUntil([this] { return face.State() == FaceState::WaitingChar; }));
  ASSERT_TRUE(Heading(u"Running (F8 pauses at the next statement)"));
  Key(kS);                               // and while waitchar waits: still the panel's, not its answer
  Key({'X', false, false, false, u"x"}); // stepping: other typing is the program's
  ASSERT_TRUE(PausedIn(10));
  EXPECT_NE(Json().find(u"{\"name\":\"B\",\"value\":120,\"changed\":true}"), std::u16string::npos) << "B=x";
  Key({'C', false, false, false, u"c"});
  ASSERT_TRUE(Heading(u"Not running (F8 pauses the next run at its first statement)"));
  EXPECT_NE(face.ScreenText().find(u"120\nOK"), std::u16string::npos);
  // With nothing of the debugger's happening, the page still hears of the
  // heading's changes: a direct line that waits runs, and then it is over.
  const int atPrompt = changes;
  Type(u"B=waitchar");
  EXPECT_TRUE(DrainUntil([&] { return face.State() == FaceState::WaitingChar && changes > atPrompt; }));
  const int running = changes;
  face.Char(u'y');
  EXPECT_TRUE(DrainUntil([&] { return face.State() == FaceState::WaitingLine && changes > running; }));
}

} // namespace
} // namespace vz::web
