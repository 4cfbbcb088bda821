#include "control/keyboard.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fakes.h"

namespace vz {
namespace {

using namespace std::chrono_literals;
using testing::CellCall;
using testing::FillRow;
using testing::RecordingSurface;
using testing::RowText;

class KeyboardTest : public ::testing::Test {
protected:
  KeyboardTest() { screen.SetSize(20, 20); }
  // The channel is released before the join because a test may end with its request unanswered,
  // and joining a thread still blocked in RequestInput would hang. The join must happen in this
  // body: the thread uses channel and answer, which are destroyed afterwards.
  ~KeyboardTest() override {
    channel.Release();
    if (interpreter.joinable()) interpreter.join();
  }

  // The interpreter thread asks; the UI thread handles the posted request.
  void Ask(InputKind kind) {
    // The earlier thread writes to answer, so it must have finished before the promise is
    // replaced. Assigning to a std::thread that is still joinable would also terminate the
    // program.
    if (interpreter.joinable()) interpreter.join();
    answer = std::promise<std::u16string>();
    answerFuture = answer.get_future();
    interpreter = std::thread([this, kind] {
      // Zero-filled so that the conversion to a string below stops at the end of the text.
      std::array<char16_t, 256> line{};
      channel.RequestInput(line, kind);
      answer.set_value(std::u16string(line.data()));
    });
    ASSERT_EQ(ui.NextRequest(), kind);
    keyboard.OnInputRequest(kind);
  }
  bool Answered() { return answerFuture.wait_for(0s) == std::future_status::ready; }
  // The timeout turns a missing answer into a failed comparison instead of a hang. Since get()
  // empties the future, this can be called once per Ask.
  std::u16string Answer() {
    if (answerFuture.wait_for(2s) != std::future_status::ready) return u"<no answer>";
    return answerFuture.get();
  }
  void Type(std::u16string_view text) {
    for (char16_t ch : text) keyboard.OnChar(ch);
  }

  RecordingSurface surface;
  Screen screen{surface};
  testing::RecordingUi ui;
  InputChannel channel{ui};
  AttentionWord breakRequest{0};
  Keyboard keyboard{screen, channel, ui, breakRequest};
  std::thread interpreter;
  std::promise<std::u16string> answer;
  std::future<std::u16string> answerFuture;
};

TEST_F(KeyboardTest, ARequestActivatesWithTheBlinkCellAtTheCursor) {
  screen.SetCursor(3, 5);
  Ask(InputKind::Char);
  EXPECT_TRUE(keyboard.InputActive());
  EXPECT_EQ(keyboard.ActiveKind(), InputKind::Char);
  EXPECT_EQ(screen.blinkColumn, 3);
  EXPECT_EQ(screen.blinkRow, 5);
  EXPECT_TRUE(ui.timerRunning);
  EXPECT_FALSE(Answered());
}

TEST_F(KeyboardTest, ALineIsEditedOnTheScreenAndAnsweredByEnter) {
  screen.SetCursor(0, 2);
  Ask(InputKind::Line);
  Type(u"ab");
  keyboard.OnKeyDown(vk::kLeft);
  keyboard.OnKeyDown(17); // not a cursor key: ignored
  Type(u"c");
  EXPECT_EQ(RowText(screen, 2), u"acb");
  EXPECT_FALSE(Answered());
  Type(u"\r");
  EXPECT_EQ(Answer(), u"acb");
  EXPECT_FALSE(keyboard.InputActive());
  EXPECT_FALSE(ui.timerRunning);
  EXPECT_EQ(screen.GetRow(), 3);
}

// The value is a virtual key code when keyDown is set and a UTF-16 unit otherwise, so 65 as a
// key-down and 'A' as a character are different events.
struct Stroke {
  bool keyDown;
  int value;
};

struct AnswerCase {
  const char* name;
  InputKind kind;
  std::vector<Stroke> strokes; // the last one answers, none before it does
  std::u16string answer;
};

class AnswerTest : public KeyboardTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AnswerTest, OnlyTheStrokesOfTheRequestKindAnswer) {
  const AnswerCase& c = GetParam();
  Ask(c.kind);
  for (std::size_t i = 0; i < c.strokes.size(); ++i) {
    EXPECT_FALSE(Answered()) << "answered before stroke " << i;
    const Stroke& s = c.strokes[i];
    if (s.keyDown) {
      keyboard.OnKeyDown(s.value);
    } else {
      keyboard.OnChar(static_cast<char16_t>(s.value));
    }
  }
  EXPECT_EQ(Answer(), c.answer);
  EXPECT_FALSE(keyboard.InputActive());
  EXPECT_FALSE(ui.timerRunning);
  EXPECT_FALSE(screen.blinkOn);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, AnswerTest,
    ::testing::Values(
        AnswerCase{"CharIgnoresKeyDowns", InputKind::Char, {{true, 65}, {true, vk::kUp}, {false, 'x'}}, u"x"},
        AnswerCase{"CharTakesEnterAsItself", InputKind::Char, {{false, 13}}, u"\r"},
        AnswerCase{"CharCancel", InputKind::Char, {{false, 3}}, u"\x3"},
        AnswerCase{"KeyIgnoresCharacters", InputKind::Key, {{false, 'x'}, {true, 17}}, u"\x11"},
        AnswerCase{"KeyTakesTheLow16Bits", InputKind::Key, {{true, 0x10041}}, u"A"},
        AnswerCase{"KeyCancelByCharacter", InputKind::Key, {{false, 3}}, u"\x3"},
        AnswerCase{"LineCancelLeavesTheTypedText", InputKind::Line, {{false, 'a'}, {false, 3}}, u"\x3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, TheCancelCodeLeavesTheTypedTextOnTheScreen) {
  Ask(InputKind::Line);
  Type(u"pri\x3");
  EXPECT_EQ(Answer(), u"\x3");
  EXPECT_EQ(RowText(screen, 0), u"pri");
}

TEST_F(KeyboardTest, StrokesWithoutARequestAreLost) {
  Type(u"ab\r");
  keyboard.OnKeyDown(vk::kDown);
  EXPECT_EQ(RowText(screen, 0), u"");
  EXPECT_EQ(screen.GetRow(), 0);
  // And a key that answered a key request leaves its character message nothing.
  Ask(InputKind::Key);
  keyboard.OnKeyDown('A');
  EXPECT_EQ(Answer(), u"A");
  Type(u"a");
  EXPECT_EQ(RowText(screen, 0), u"");
}

TEST_F(KeyboardTest, TheCursorBlinksAndFollowsAMove) {
  Ask(InputKind::Line);
  keyboard.BlinkTick();
  EXPECT_TRUE(screen.blinkOn);
  keyboard.BlinkTick();
  EXPECT_FALSE(screen.blinkOn);
  keyboard.BlinkTick();
  ui.repainted.clear();
  keyboard.OnKeyDown(vk::kRight);
  keyboard.BlinkTick(); // the old cell shown normally, the new one inverted
  EXPECT_EQ(ui.repainted, (std::vector<CellCall>{{0, 0}, {1, 0}}));
  EXPECT_TRUE(screen.blinkOn);
  EXPECT_EQ(screen.blinkColumn, 1);
  ui.repainted.clear();
  Type(u"\r");
  EXPECT_EQ(Answer(), u"");
  EXPECT_FALSE(screen.blinkOn);
  EXPECT_EQ(ui.repainted, (std::vector<CellCall>{{1, 0}}));
  ui.repainted.clear();
  keyboard.BlinkTick(); // no request: nothing blinks
  EXPECT_TRUE(ui.repainted.empty());
}

// A face shows the cursor at once after a move, and a click at a line request
// puts it on the cell clicked; neither acts without a line request.
TEST_F(KeyboardTest, TheCursorShowsAtOnceWhereAMoveOrAClickPutsIt) {
  Ask(InputKind::Line);
  keyboard.BlinkTick();
  keyboard.BlinkTick(); // the hidden phase
  ui.repainted.clear();
  ui.timerRunning = false;
  keyboard.OnKeyDown(vk::kRight);
  keyboard.ShowCursor();
  EXPECT_TRUE(screen.blinkOn);
  EXPECT_EQ(screen.blinkColumn, 1);
  EXPECT_EQ(ui.repainted, (std::vector<CellCall>{{0, 0}, {1, 0}}));
  EXPECT_TRUE(ui.timerRunning); // started again: a whole period shown from here
  keyboard.PointAt(5, 7);
  EXPECT_EQ(screen.GetColumn(), 5);
  EXPECT_EQ(screen.GetRow(), 7);
  EXPECT_TRUE(screen.blinkOn);
  EXPECT_EQ(screen.blinkRow, 7);
  keyboard.PointAt(20, 3); // outside the screen
  keyboard.PointAt(3, -1);
  EXPECT_EQ(screen.GetColumn(), 5);
  EXPECT_EQ(screen.GetRow(), 7);
  Type(u"\r");
  EXPECT_EQ(Answer(), u"");
  keyboard.PointAt(2, 2); // no request
  keyboard.ShowCursor();
  EXPECT_FALSE(screen.blinkOn);
  EXPECT_EQ(screen.GetRow(), 8);
  Ask(InputKind::Char);
  keyboard.PointAt(2, 2); // not a line request
  EXPECT_EQ(screen.GetColumn(), 0);
  EXPECT_EQ(screen.GetRow(), 8);
  keyboard.OnChar('x');
  EXPECT_EQ(Answer(), u"x");
}

// A negative row means that the blink cell no longer exists, so ending the request must not ask
// for a repaint.
TEST_F(KeyboardTest, ABlinkCellScrolledOffIsNotRepainted) {
  Ask(InputKind::Char);
  screen.blinkRow = -1; // as a scroll leaves it
  ui.repainted.clear();
  keyboard.OnChar('x');
  EXPECT_EQ(Answer(), u"x");
  EXPECT_TRUE(ui.repainted.empty());
}

// The injection table: a command reaches the interpreter whether it waits for a
// line, runs, or waits in input, waitchar or waitkey.
class InjectionTest : public KeyboardTest, public ::testing::WithParamInterface<std::optional<InputKind>> {};

TEST_P(InjectionTest, TheCommandIsTypedAtTheNextLineRequest) {
  const std::optional<InputKind> pending = GetParam();
  FillRow(screen, 0, u"old text");
  if (pending) Ask(*pending);
  ASSERT_TRUE(keyboard.InjectCommand(u"\flist\r"));
  EXPECT_EQ(breakRequest.load(), 1);
  EXPECT_EQ(RowText(screen, 0), u"old text"); // nothing typed yet
  if (pending) {
    // The pending request is cancelled by the posted character first.
    ASSERT_EQ(ui.chars, u"\x3");
    // The fake UI just records posted characters, so the test delivers the cancel code itself.
    keyboard.OnChar(ui.chars[0]);
    EXPECT_EQ(Answer(), u"\x3");
  } else {
    EXPECT_EQ(ui.chars, u"");
  }
  Ask(InputKind::Line);
  EXPECT_EQ(Answer(), u"list");
  EXPECT_FALSE(keyboard.InputActive());   // answered by the text, not activated
  EXPECT_EQ(RowText(screen, 0), u"list"); // the form feed cleared the screen
  // The type-ahead is used up: the following request waits for the keyboard.
  Ask(InputKind::Line);
  EXPECT_TRUE(keyboard.InputActive());
  EXPECT_FALSE(Answered());
}

std::string StateName(const ::testing::TestParamInfo<std::optional<InputKind>>& info) {
  // The empty optional must be handled before it is dereferenced below. The names are indexed by
  // enum value and so depend on the order Line, Char, Key.
  if (!info.param) return "Running";
  static constexpr std::array<const char*, 3> kNames = {"WaitingForLine", "WaitingForChar", "WaitingForKey"};
  return kNames[static_cast<std::size_t>(*info.param)];
}

INSTANTIATE_TEST_SUITE_P(States, InjectionTest,
                         ::testing::Values(std::nullopt, InputKind::Line, InputKind::Char, InputKind::Key), StateName);

TEST_F(KeyboardTest, ATextLongerThanTheTypeAheadIsRefusedAndChangesNothing) {
  Ask(InputKind::Line);
  EXPECT_FALSE(keyboard.InjectCommand(std::u16string(kTypeAheadCapacity + 1, u'x')));
  EXPECT_EQ(ui.chars, u"");
  EXPECT_EQ(breakRequest.load(), 0);
  EXPECT_TRUE(keyboard.InputActive());
  EXPECT_FALSE(Answered());

  // A command whose line would not fit one console line is refused too: the line
  // editor would enter only its first 255 units.
  std::u16string tooLong(258, u'y');
  tooLong.front() = u'\f';
  tooLong.back() = u'\r';
  EXPECT_FALSE(keyboard.InjectCommand(tooLong));
  EXPECT_EQ(breakRequest.load(), 0);

  // The longest command fits and is typed whole.
  std::u16string longest(257, u'y');
  longest.front() = u'\f';
  longest.back() = u'\r';
  ASSERT_TRUE(keyboard.InjectCommand(longest));
  keyboard.OnChar(ui.chars.at(0));
  EXPECT_EQ(Answer(), u"\x3");
  screen.SetSize(40, 40);
  Ask(InputKind::Line);
  EXPECT_EQ(Answer(), std::u16string(255, u'y'));
}

// Without an Enter the injected text is typed but completes nothing, so the request stays active
// and the user's "n" and Enter finish the line as "run".
TEST_F(KeyboardTest, ATextWithoutItsEnterLeavesTheRequestToTheKeyboard) {
  ASSERT_TRUE(keyboard.InjectCommand(u"ru"));
  Ask(InputKind::Line);
  EXPECT_TRUE(keyboard.InputActive());
  Type(u"n\r");
  EXPECT_EQ(Answer(), u"run");
}

// Whatever follows the first Enter is dropped, not kept for later: the second request finds no
// type-ahead and waits for the keyboard.
TEST_F(KeyboardTest, TypingStopsAtTheEnterThatAnswers) {
  ASSERT_TRUE(keyboard.InjectCommand(u"run\rnew\r"));
  Ask(InputKind::Line);
  EXPECT_EQ(Answer(), u"run");
  EXPECT_EQ(RowText(screen, 1), u""); // nothing typed while the interpreter runs
  Ask(InputKind::Line);
  EXPECT_TRUE(keyboard.InputActive());
}

} // namespace
} // namespace vz
