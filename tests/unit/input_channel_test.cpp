#include "control/input_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

class InputChannelTest : public ::testing::Test {
protected:
  ~InputChannelTest() override {
    channel.Release(); // whatever went wrong, no thread stays blocked
    if (interpreter.joinable()) interpreter.join();
  }

  // The interpreter thread's side: one request into a destination of `capacity`.
  void Request(InputKind kind, std::size_t capacity) {
    destination.assign(capacity, u'#');
    interpreter = std::thread([this, kind] {
      channel.RequestInput(destination, kind);
      returned.set_value();
    });
  }
  bool Returned() { return returnedFuture.wait_for(2s) == std::future_status::ready; }

  testing::RecordingUi ui;
  InputChannel channel{ui};
  std::vector<char16_t> destination;
  std::promise<void> returned;
  std::future<void> returnedFuture = returned.get_future();
  std::thread interpreter;
};

struct HandOverCase {
  const char* name;
  InputKind kind;
  std::u16string answer; // what the UI side puts in the buffer, terminated
  std::size_t capacity;
  std::u16string expected; // the whole destination afterwards
};

class HandOverTest : public InputChannelTest, public ::testing::WithParamInterface<HandOverCase> {};

TEST_P(HandOverTest, CopiesTheAnswerCutToTheCapacityAndEmptiesTheBuffer) {
  const HandOverCase& c = GetParam();
  Request(c.kind, c.capacity);
  ASSERT_EQ(ui.NextRequest(), c.kind);
  auto& buffer = channel.Buffer();
  std::copy(c.answer.begin(), c.answer.end(), buffer.begin());
  buffer[c.answer.size()] = 0;
  channel.AnswerInput(); // returns only once the answer has been taken
  ASSERT_TRUE(Returned());
  EXPECT_EQ(std::u16string(destination.begin(), destination.end()), c.expected);
  EXPECT_EQ(buffer[0], 0);
}

std::u16string Padded(std::u16string text, std::size_t size) {
  text.resize(size, 0);
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HandOverTest,
    ::testing::Values(HandOverCase{"LinePaddedWithTerminators", InputKind::Line, u"print 1", 256,
                                   Padded(u"print 1", 256)},
                      HandOverCase{"LongestLineKeepsItsTerminator", InputKind::Line, std::u16string(255, u'x'), 256,
                                   Padded(std::u16string(255, u'x'), 256)},
                      HandOverCase{"CharacterGetsOneUnitAndTerminator", InputKind::Char, u"a", 2, Padded(u"a", 2)},
                      HandOverCase{"LongerAnswerCutWithoutTerminator", InputKind::Key, u"xyz", 2, u"xy"},
                      HandOverCase{"CancelCode", InputKind::Line, u"\x3", 4, Padded(u"\x3", 4)},
                      HandOverCase{"DestinationLargerThanBuffer", InputKind::Line, u"ab", 300, Padded(u"ab", 300)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputChannelTest, SuccessiveRequestsDoNotSeeEarlierAnswers) {
  Request(InputKind::Line, 8);
  ASSERT_TRUE(ui.NextRequest());
  std::u16string first = u"first";
  std::copy(first.begin(), first.end(), channel.Buffer().begin());
  channel.Buffer()[first.size()] = 0;
  channel.AnswerInput();
  ASSERT_TRUE(Returned());
  interpreter.join();

  // The second answer writes only its first unit; the rest of the old text must
  // not come along, because the buffer was emptied when it was taken.
  returned = std::promise<void>();
  returnedFuture = returned.get_future();
  Request(InputKind::Char, 8);
  ASSERT_TRUE(ui.NextRequest());
  EXPECT_EQ(channel.Buffer()[0], 0);
  channel.AnswerInput();
  ASSERT_TRUE(Returned());
  EXPECT_EQ(std::u16string(destination.begin(), destination.end()), Padded(u"", 8));
}

TEST_F(InputChannelTest, ReleaseAnswersAPendingRequestWithTheCancelCode) {
  Request(InputKind::Key, 2);
  ASSERT_TRUE(ui.NextRequest());
  ASSERT_EQ(returnedFuture.wait_for(50ms), std::future_status::timeout);
  channel.Release();
  ASSERT_TRUE(Returned());
  EXPECT_EQ(std::u16string(destination.begin(), destination.end()), Padded(u"\x3", 2));
  EXPECT_TRUE(channel.Released());
}

TEST_F(InputChannelTest, AfterReleaseRequestsReturnAtOnceWithoutPosting) {
  channel.Release();
  Request(InputKind::Line, 4);
  ASSERT_TRUE(Returned());
  EXPECT_EQ(std::u16string(destination.begin(), destination.end()), Padded(u"\x3", 4));
  EXPECT_FALSE(ui.NextRequest(50ms));
}

TEST_F(InputChannelTest, ReleaseFreesAnAnswerThatNobodyTakes) {
  // An answer given while no request is pending would wait for ever.
  std::promise<void> answered;
  auto answeredFuture = answered.get_future();
  interpreter = std::thread([&] {
    channel.AnswerInput();
    answered.set_value();
  });
  ASSERT_EQ(answeredFuture.wait_for(50ms), std::future_status::timeout);
  channel.Release();
  EXPECT_EQ(answeredFuture.wait_for(2s), std::future_status::ready);
  channel.AnswerInput(); // and later answers do not wait at all
}

// Answered inline: the UI port answers each request before PostInputRequest
// returns, on the thread that asked, and nobody waits. A request the port leaves
// unanswered (it stopped the session) gets the cancel answer.
class InlinePort final : public UiPort {
public:
  void PostInputRequest(InputKind) override {
    ++requests;
    if (answers.empty()) return;
    const std::u16string answer = answers.front();
    answers.pop_front();
    if (answer == u"release") {
      channel->Release();
      return;
    }
    std::copy(answer.begin(), answer.end(), channel->Buffer().begin());
    channel->Buffer()[answer.size()] = 0;
    channel->AnswerInput(); // must not wait: the request is taken after we return
  }
  void PostChar(char16_t) override {}
  void PostClose() override {}

  InputChannel* channel = nullptr;
  std::deque<std::u16string> answers;
  int requests = 0;
};

TEST(InlineAnswerTest, EachRequestTakesTheAnswerGivenWhileItWasPosted) {
  InlinePort port;
  InputChannel channel{port};
  port.channel = &channel;
  channel.AnswerInline();
  port.answers = {u"first", u"", u"release", u"never"};
  std::array<char16_t, 8> destination{};
  channel.RequestInput(destination, InputKind::Line);
  EXPECT_EQ(std::u16string(destination.data()), u"first");
  // An empty answer is a line of its own, not the old one.
  channel.RequestInput(destination, InputKind::Line);
  EXPECT_EQ(std::u16string(destination.data()), u"");
  // Released inside the request: cancelled, and later requests are not posted.
  channel.RequestInput(destination, InputKind::Key);
  EXPECT_EQ(destination[0], kCancelCode);
  channel.RequestInput(destination, InputKind::Line);
  EXPECT_EQ(destination[0], kCancelCode);
  EXPECT_EQ(port.requests, 3);
}

TEST(InlineAnswerTest, ARequestLeftUnansweredGetsTheCancelAnswer) {
  InlinePort port;
  InputChannel channel{port};
  port.channel = &channel;
  channel.AnswerInline();
  port.answers = {u"ab"};
  std::array<char16_t, 4> destination{};
  channel.RequestInput(destination, InputKind::Line);
  EXPECT_EQ(std::u16string(destination.data()), u"ab");
  channel.RequestInput(destination, InputKind::Char); // the port has no answer
  EXPECT_EQ(std::u16string(destination.data(), destination.size()), Padded(u"\x3", 4));
  EXPECT_EQ(channel.Buffer()[0], 0);
}

} // namespace
} // namespace vz
