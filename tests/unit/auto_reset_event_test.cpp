#include "platform/event.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace vz {
namespace {

using namespace std::chrono_literals;

// Runs `step` on a thread of its own and says whether it returned within the
// time. A step that never returns is left behind (detached), so that the test
// fails instead of hanging.
template <class Step>
bool ReturnsWithin(std::chrono::milliseconds limit, Step step) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> returned = done->get_future();
  std::thread runner([done, step]() mutable {
    step();
    done->set_value();
  });
  if (returned.wait_for(limit) != std::future_status::ready) {
    runner.detach();
    return false;
  }
  runner.join();
  return true;
}

TEST(AutoResetEventTest, SetWhileNobodyWaitsIsKeptOnceHoweverOftenItIsSet) {
  auto event = std::make_shared<platform::AutoResetEvent>();
  ASSERT_TRUE(ReturnsWithin(2s, [event] {
    event->Set();
    event->Set(); // on a set event: changes nothing, and returns
  }));
  ASSERT_TRUE(ReturnsWithin(2s, [event] { event->Wait(); })) << "the kept Set releases one Wait";
  // The event reset itself: the next Wait blocks until the next Set.
  auto second = std::make_shared<std::promise<void>>();
  std::future<void> secondReturned = second->get_future();
  std::thread waiter([event, second] {
    event->Wait();
    second->set_value();
  });
  EXPECT_EQ(secondReturned.wait_for(100ms), std::future_status::timeout) << "two Sets released two Waits";
  event->Set();
  EXPECT_EQ(secondReturned.wait_for(2s), std::future_status::ready);
  waiter.join();
}

TEST(AutoResetEventTest, SetReleasesAThreadAlreadyWaiting) {
  platform::AutoResetEvent event;
  std::promise<void> waiting;
  std::thread waiter([&] {
    waiting.set_value();
    event.Wait();
  });
  waiting.get_future().wait();
  std::this_thread::sleep_for(20ms); // most likely inside Wait by now; either order must work
  event.Set();
  waiter.join();
}

// The input hand-over's pattern: one side sets "ready" and waits for "taken",
// the other the reverse, many times over. Each Set is seen by exactly one Wait,
// so the two sides stay in step and the counts agree.
TEST(AutoResetEventTest, TwoEventsKeepTwoThreadsInStep) {
  platform::AutoResetEvent ready;
  platform::AutoResetEvent taken;
  constexpr int kRounds = 2000;
  int handedOver = 0;
  std::thread answerer([&] {
    for (int round = 0; round < kRounds; ++round) {
      ready.Wait();
      ++handedOver; // ordered by the events: no lock needed
      taken.Set();
    }
  });
  for (int round = 0; round < kRounds; ++round) {
    ready.Set();
    taken.Wait();
    ASSERT_EQ(handedOver, round + 1);
  }
  answerer.join();
}

} // namespace
} // namespace vz
