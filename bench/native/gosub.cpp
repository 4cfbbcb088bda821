// gosub: 200,000 calls of a subroutine that the compiler may not inline; s
// counts them modulo 65536.
#include <cstdint>
#include <cstdio>

namespace {
std::int16_t s = 0;
[[gnu::noinline]] void count() {
  s = static_cast<std::int16_t>(s + 1);
  asm volatile("" ::: "memory");
}
} // namespace

int main() {
  for (int j = 1; j <= 200; ++j)
    for (int i = 1; i <= 1000; ++i) count();
  std::printf("%d\n", s);
}
