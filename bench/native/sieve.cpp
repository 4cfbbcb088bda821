// sieve: ten passes of the classic 8191-flag sieve.
#include <array>
#include <cstdio>

int main() {
  constexpr int size = 8190;
  std::array<unsigned char, size + 1> flags{};
  int count = 0;
  for (int n = 1; n <= 10; ++n) {
    count = 0;
    flags.fill(1);
    // The compiler must assume the flags are read and changed here, so it cannot work out a pass
    // in advance.
    asm volatile("" ::"r"(flags.data()) : "memory");
    for (int i = 0; i <= size; ++i) {
      if (!flags[i]) continue;
      // Index i stands for the odd number 2i+3: i = 0 is 3, and k = 3, 6, 9 clears 9, 15, 21.
      const int prime = i + i + 3;
      for (int k = i + prime; k <= size; k += prime) flags[k] = 0;
      ++count;
    }
  }
  std::printf("%d\n", count);
}
