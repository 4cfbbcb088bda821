// How long a BREAK takes to reach the screen of the terminal face: starts
// `voroveze --tty` in a pseudo-terminal read by a terminal emulator, runs
// `10 goto 10`, sends Ctrl-C (the byte 3) and measures the time until "Break"
// stands on the emulated screen. Prints one line per round (milliseconds) and
// then "median MS".
//
//   break_latency VOROVEZE_BINARY [ROUNDS]
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/terminal/pty_terminal.h"

namespace {

using Clock = std::chrono::steady_clock;
using vz::pty::Millis;

// "Break" drawn as full-width characters or as characters each followed by a blank.
bool ShowsBreak(const vz::pty::PtyTerminal& terminal) {
  return terminal.ScreenHolds("Break") || terminal.ScreenHolds("B r e a k");
}

bool ShowsBanner(const vz::pty::PtyTerminal& terminal) {
  return terminal.ScreenHolds("VoroveZE") || terminal.ScreenHolds("V o r o v e Z E");
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: break_latency VOROVEZE_BINARY [ROUNDS]\n");
    return 2;
  }
  const std::string binary = std::filesystem::absolute(argv[1]).string();
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
  std::string folder = (std::filesystem::temp_directory_path() / "vz-break-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) return 1;

  std::vector<double> times;
  for (int round = 0; round < rounds; ++round) {
    vz::pty::PtyTerminal terminal;
    vz::pty::Launch launch{{binary, "--tty"},
                           folder,
                           24,
                           80,
                           {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}, {"LANG", "C.UTF-8"}},
                           {}};
    std::string error;
    if (!terminal.Start(launch, &error)) {
      std::fprintf(stderr, "cannot start %s: %s\n", binary.c_str(), error.c_str());
      return 1;
    }
    if (!terminal.WaitUntil([&] { return ShowsBanner(terminal); }, Millis(10000))) {
      std::fprintf(stderr, "no banner on the screen:\n%s\n", terminal.ScreenText().c_str());
      return 1;
    }
    terminal.Send("10 goto 10\rrun\r");
    // The loop is running once the screen has been still for a while.
    terminal.WaitForQuiet(Millis(300), Millis(5000));
    if (ShowsBreak(terminal)) {
      std::fprintf(stderr, "\"Break\" is on the screen before the break\n");
      return 1;
    }
    const auto sent = Clock::now();
    terminal.Send("\x03");
    if (!terminal.WaitUntil([&] { return ShowsBreak(terminal); }, Millis(5000))) {
      std::fprintf(stderr, "no \"Break\" within 5 s:\n%s\n", terminal.ScreenText().c_str());
      return 1;
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
    times.push_back(ms);
    std::printf("%.2f\n", ms);
    terminal.Send("exit\r");
    terminal.WaitExit(Millis(3000));
  }
  std::filesystem::remove_all(folder);
  std::sort(times.begin(), times.end());
  std::printf("median %.2f\n", times[times.size() / 2]);
  return 0;
}
