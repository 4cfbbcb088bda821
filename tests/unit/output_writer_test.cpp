// The headless output writer: every byte arrives once and in order however the
// ring wraps and whoever flushes, and a failed write is reported once and ends
// writing.
#include "headless/output_writer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace vz::headless {
namespace {

TEST(OutputWriterTest, EveryByteArrivesOnceAndInOrder) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(n));
  });
  std::string sent;
  {
    OutputWriter out(fds[1]);
    // A second thread flushing as the flusher does, while single bytes and
    // pieces of every size (some longer than the ring, some of UTF-16 text
    // below 0x80) go in.
    std::atomic<bool> done{false};
    std::thread flusher([&] {
      while (!done.load()) out.FlushAvailable(std::chrono::milliseconds(0));
    });
    for (int round = 0; round < 300; ++round) {
      const std::string piece(static_cast<std::size_t>(round * 997 % 70000), static_cast<char>('a' + round % 26));
      out.Write(piece);
      sent += piece;
      for (int k = 0; k < 50; ++k) {
        const char c = static_cast<char>('0' + (round + k) % 10);
        out.Put(c);
        sent += c;
      }
      const std::u16string ascii(static_cast<std::size_t>(round * 331 % 70000),
                                 static_cast<char16_t>(u'A' + round % 26));
      // Narrowed up to the first unit that is not wanted, however the ring wraps.
      EXPECT_EQ(out.WriteNarrowWhile(ascii + u'\x100' + ascii, [](char16_t unit) { return unit < 0x80; }),
                ascii.size());
      sent.append(ascii.size(), static_cast<char>('A' + round % 26));
    }
    done = true;
    flusher.join();
    EXPECT_TRUE(out.Flush());
  }
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  ASSERT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent) << "the bytes arrived changed or out of order";
}

TEST(OutputWriterTest, AFailedWriteIsReportedOnceAndEndsWriting) {
  for (const bool closed : {false, true}) {
    const int fd = closed ? -1 : ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_TRUE(closed || fd >= 0);
    int failures = 0;
    {
      OutputWriter out(fd);
      out.OnFailure([&failures] { ++failures; });
      out.Write("hello");
      EXPECT_FALSE(out.Flush());
      EXPECT_TRUE(out.Failed());
      EXPECT_EQ(out.FailureError(), closed ? EBADF : ENOSPC);
      for (int i = 0; i < 200000; ++i) out.Put('x'); // more than the ring holds: dropped, no wait
      out.FlushAvailable(std::chrono::milliseconds(0));
      EXPECT_FALSE(out.Flush());
    }
    EXPECT_EQ(failures, 1);
    if (fd >= 0) ::close(fd);
  }
}

} // namespace
} // namespace vz::headless
