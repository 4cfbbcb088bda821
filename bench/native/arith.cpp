// arithmetic: 1,000,000 times a=a+i*3-(i/7) with a test that keeps a in range,
// in 16-bit arithmetic as the interpreter does it.
#include <cstdint>
#include <cstdio>

int main() {
  std::int16_t a = 0;
  for (std::int16_t j = 1; j <= 1000; ++j) {
    for (std::int16_t i = 1; i <= 1000; ++i) {
      a = static_cast<std::int16_t>(a + i * 3 - i / 7);
      if (a > 20000) a = static_cast<std::int16_t>(a - 20000);
    }
  }
  std::printf("%d\n", a);
}
