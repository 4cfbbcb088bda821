// printing at about the least cost a program can have: the 20,000 lines of the
// print benchmark made by a loop of its own and handed to write(2) 64 KiB at a
// time, with no formatting library. Built statically, it takes about the least
// time a program can take for that output on the machine, start-up and file
// included, so Lua's time over this one is about the highest ratio to Lua that
// any implementation of the print benchmark can reach in the same run.
#include <unistd.h>

#include <array>
#include <cstddef>

namespace {

constexpr std::size_t kBlock = 1 << 16; // bytes handed to write(2) at a time

bool WriteAll(const char* from, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(1, from, size);
    if (written <= 0) return false;
    from += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

} // namespace

int main() {
  std::array<char, kBlock + 32> buffer; // a block and one more line
  std::size_t used = 0;
  for (int i = 1; i <= 20000; ++i) {
    std::array<char, 8> digits{};
    int count = 0;
    for (int value = i; value > 0; value /= 10) digits[count++] = static_cast<char>('0' + value % 10);
    for (const char c : {'l', 'i', 'n', 'e', ' '}) buffer[used++] = c;
    while (count > 0) buffer[used++] = digits[--count];
    buffer[used++] = '\n';
    if (used >= kBlock) {
      if (!WriteAll(buffer.data(), used)) return 1;
      used = 0;
    }
  }
  return WriteAll(buffer.data(), used) ? 0 : 1;
}
