// printing: 20,000 short lines.
#include <cstdio>

int main() {
  for (int i = 1; i <= 20000; ++i) std::printf("line %d\n", i);
}
