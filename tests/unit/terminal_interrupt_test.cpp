// Ctrl-C on a terminal: the interrupt raises the break request, and a read of the
// keyboard that it cuts short gives the cancel code instead of starting again.
#include <gtest/gtest.h>

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

#include "headless/key_stream.h"
#include "headless/terminal_interrupt.h"

namespace vz::headless {
namespace {

TEST(TerminalInterrupt, AnInterruptedReadGivesTheCancelCodeAndRaisesTheBreak) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  AttentionWord breakRequest{0};
  std::atomic<bool> readDone{false};
  std::size_t count = 0;
  std::array<std::uint8_t, 8> buffer{};
  {
    const TerminalInterrupt interrupt(breakRequest);
    const pthread_t reader = pthread_self();
    // Interrupts until the read has returned: one may land before the read blocks.
    std::thread interrupter([&] {
      for (int i = 0; i < 200 && !readDone.load(); ++i) {
        pthread_kill(reader, SIGINT);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!readDone.load()) (void)::write(fds[1], "x", 1); // never leave the read blocked
    });
    FdSource source(fds[0]);
    source.SetInterruptIsCancel(true);
    count = source.Read(buffer);
    readDone.store(true);
    interrupter.join();
  }
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(buffer[0], 0x03);
  EXPECT_EQ(breakRequest.load(), 1);
  ::close(fds[0]);
  ::close(fds[1]);
}

} // namespace
} // namespace vz::headless
