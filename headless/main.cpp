// voroveze: the program users start. It runs the headless modes itself and hands
// the window modes to the voroveze-window program installed beside it.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "headless/batch.h"
#include "headless/command_line.h"
#include "headless/utf8.h"
#include "interp/interpreter.h"

namespace {

using vz::headless::CommandLine;

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

// The window program next to this executable, or empty when there is none.
std::string WindowProgram() {
  std::vector<char> self(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", self.data(), PATH_MAX);
  if (n <= 0) return {};
  std::string path(self.data(), static_cast<std::size_t>(n));
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  path = path.substr(0, slash + 1) + "voroveze-window";
  return ::access(path.c_str(), X_OK) == 0 ? path : std::string();
}

// Replaces this process with the window program; returns only when that fails.
void ExecWindow(const std::string& program, int argc, char** argv) {
  std::vector<char*> arguments(argv, argv + argc);
  arguments.push_back(nullptr);
  arguments[0] = const_cast<char*>(program.c_str());
  ::execv(program.c_str(), arguments.data());
}

} // namespace

int main(int argc, char** argv) {
  const CommandLine line = vz::headless::ParseCommandLine(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
  vz::headless::BatchOptions options;
  options.screen = line.screen;
  options.pixelsPath = line.pixels;

  switch (line.action) {
    case CommandLine::Action::Error:
      std::fprintf(stderr, "voroveze: %s (try voroveze --help)\n", line.error.c_str());
      return 2;
    case CommandLine::Action::Help:
      std::fputs(vz::headless::HelpText().c_str(), stdout);
      return 0;
    case CommandLine::Action::Version:
      std::printf("voroveZE %s\n", vz::headless::EncodeUtf8(vz::kVersion).c_str());
      return 0;
    case CommandLine::Action::Screenshot: {
      const std::string window = WindowProgram();
      if (window.empty()) {
        std::fputs("voroveze: --screenshot needs voroveze-window, which is not installed here\n", stderr);
        return 2;
      }
      if (!HasDisplay()) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
      ExecWindow(window, argc, argv);
      std::perror("voroveze: cannot start voroveze-window");
      return 2;
    }
    case CommandLine::Action::Default: {
      if (HasDisplay()) {
        const std::string window = WindowProgram();
        if (!window.empty()) ExecWindow(window, argc, argv);
        std::fputs("voroveze: no window program to show the display; running as a line-mode session\n",
                   stderr);
      } else {
        std::fputs("voroveze: no display; running as a line-mode session\n", stderr);
      }
      if (!line.file.empty()) {
        // The name is typed inside a quoted run command: a quote or a control
        // character in it would end the string or the line early.
        const std::u16string file = vz::headless::DecodeUtf8(line.file);
        if (std::any_of(file.begin(), file.end(), [](char16_t u) { return u == u'"' || u < 0x20; })) {
          std::fputs("voroveze: this file name cannot be typed into a run command; use voroveze run FILE\n",
                     stderr);
          return 2;
        }
        options.typedFirst = u"run \"" + file + u"\"\n";
      }
      break;
    }
    case CommandLine::Action::Batch:
      break;
    case CommandLine::Action::Run:
      options.mode = vz::headless::BatchOptions::Mode::Script;
      options.script = vz::headless::DecodeUtf8(line.file);
      break;
  }
  return vz::headless::RunBatch(options);
}
