// voroveze: the program users start. It runs the headless modes and the terminal
// face itself and hands the window modes to the voroveze-window program
// installed beside it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control/file_command.h"
#include "control/version.h"
#include "headless/batch.h"
#include "headless/command_line.h"
#include "headless/diagnostics.h"
#include "headless/output_writer.h"
#include "headless/program_listing.h"
#include "platform/display.h"
#include "platform/utf8.h"
#if VOROVEZE_TERMINAL_FACE
#include "terminal/face.h"
#endif

namespace {

using vz::headless::CommandLine;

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

// Standard input, output and error that were closed when the process started are
// held open on /dev/null, so that no file the session opens takes their number
// (and output meant for the terminal never lands in a program file). Returns
// whether standard output was one of them: writing to it must still fail.
bool HoldClosedStandardDescriptors() {
  bool outputClosed = false;
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int held = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (held >= 0 && held != fd) {
      ::dup2(held, fd);
      ::close(held);
    }
    if (fd == STDOUT_FILENO) outputClosed = true;
  }
  return outputClosed;
}

// The longest file name that `run "NAME"` can carry in one console line of 255
// units, and the longest a program file request holds.
constexpr std::size_t kLongestTypedName = 255 - 7;
constexpr std::size_t kLongestName = 255;

// Writes the text of --help or --version; status 1 when standard output cannot
// take it.
int Answer(const std::string& text, bool outputClosed) {
  vz::headless::OutputWriter out(outputClosed ? -1 : STDOUT_FILENO);
  out.Write(text);
  if (out.Flush()) return 0;
  vz::headless::WriteErrorLine(vz::headless::OutputFailureMessage(out.FailureError()));
  return 1;
}

// Says why a name cannot be used; the status for a name that cannot be typed.
int TooLong(std::size_t longest) {
  vz::headless::WriteErrorLine("voroveze: the file name is too long: a program file name has at most " +
                               std::to_string(longest) + " characters here");
  return 2;
}

// --screenshot: the window does it, offscreen when no display can be reached.
int StartScreenshot(int argc, char** argv) {
  const std::string window = WindowProgram();
  if (window.empty()) {
    std::fputs("voroveze: --screenshot needs voroveze-window, which is not installed here\n", stderr);
    return 2;
  }
  if (!vz::platform::DisplayReachable()) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ExecWindow(window, argc, argv);
  std::perror("voroveze: cannot start voroveze-window");
  return 2;
}

#if VOROVEZE_TERMINAL_FACE
// Whether the terminal face can show the session: both standard input and
// output are terminals, and the terminal is not one that cannot move its
// cursor (TERM unset, empty or dumb), where only the line-mode session works.
bool OnTerminal() {
  if (::isatty(STDIN_FILENO) != 1 || ::isatty(STDOUT_FILENO) != 1) return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

// The file of FILE as the terminal face types it first; the exit status when
// the name cannot be typed.
std::optional<int> PrepareTerminal(const CommandLine& line, vz::terminal::FaceOptions& options) {
  if (line.file.empty()) return std::nullopt;
  const std::u16string file = vz::DecodeUtf8Name(line.file);
  if (vz::BuildFileCommand(vz::FileVerb::Run, file, false).Refused()) {
    std::fputs("voroveze: this file name cannot be typed into a run command; use voroveze run FILE\n", stderr);
    return 2;
  }
  if (file.size() > kLongestTypedName) return TooLong(kLongestTypedName);
  options.file = file;
  return std::nullopt;
}
#endif

// No action named: the window when a display can be reached and the window
// program is there (unless --tty or --line chose); else the terminal face when
// standard input and output are terminals (or --tty); else a line-mode session,
// with FILE typed first as a run command. The exit status when the session has
// run in the terminal face or must not start.
std::optional<int> PrepareDefault(const CommandLine& line, int argc, char** argv, vz::headless::BatchOptions& options) {
  const bool display = vz::platform::DisplayReachable();
  if (display && line.face == CommandLine::Face::Choose) {
    const std::string window = WindowProgram();
    if (!window.empty()) ExecWindow(window, argc, argv);
  }
#if VOROVEZE_TERMINAL_FACE
  if (line.face == CommandLine::Face::Terminal ||
      (line.face == CommandLine::Face::Choose && OnTerminal() && !line.screen && line.pixels.empty())) {
    vz::terminal::FaceOptions face = vz::terminal::OptionsFromEnvironment();
    if (const std::optional<int> status = PrepareTerminal(line, face)) return status;
    return vz::terminal::RunTerminalFace(face);
  }
#else
  if (line.face == CommandLine::Face::Terminal) {
    std::fputs("voroveze: this build has no terminal face\n", stderr);
    return 2;
  }
#endif
  if (!line.file.empty()) {
    // The name is typed inside a quoted run command, read as the first line of
    // input (LF enters it), and the command must fit one console line.
    const std::u16string file = vz::DecodeUtf8Name(line.file);
    vz::FileCommand command = vz::BuildFileCommand(vz::FileVerb::Run, file, false, u'\n');
    if (command.Refused()) {
      std::fputs("voroveze: this file name cannot be typed into a run command; use voroveze run FILE\n", stderr);
      return 2;
    }
    if (file.size() > kLongestTypedName) return TooLong(kLongestTypedName);
    options.typedFirst = std::move(command.text);
  }
  if (line.face == CommandLine::Face::Choose) {
    std::fputs(display ? "voroveze: no window program to show the display; running as a line-mode session\n"
                       : "voroveze: no display; running as a line-mode session\n",
               stderr);
  }
  return std::nullopt;
}

// list FILE: the program file's listing on standard output; steps FILE: its
// lines with their compiled steps.
int ListFile(const CommandLine& line, bool outputClosed) {
  const std::u16string file = vz::DecodeUtf8Name(line.file);
  if (file.size() > kLongestName) TooLong(kLongestName);
  vz::headless::OutputWriter out(outputClosed ? -1 : STDOUT_FILENO);
  int status = line.action == CommandLine::Action::Steps ? vz::headless::ListProgramSteps(file, out)
                                                         : vz::headless::ListProgramFile(file, out);
  if (!out.Flush()) {
    vz::headless::WriteErrorLine(vz::headless::OutputFailureMessage(out.FailureError()));
    status = 1;
  }
  return status;
}

} // namespace

int main(int argc, char** argv) {
  const bool outputClosed = HoldClosedStandardDescriptors();
  const CommandLine line = vz::headless::ParseCommandLine(
      std::span<const char* const>(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0)));
  vz::headless::BatchOptions options;
  options.screen = line.screen;
  options.pixelsPath = line.pixels;
  options.outputClosed = outputClosed;

  switch (line.action) {
  case CommandLine::Action::Error:
    std::fprintf(stderr, "voroveze: %s (try voroveze --help)\n", line.error.c_str());
    return 2;
  case CommandLine::Action::Help: return Answer(vz::headless::HelpText(), outputClosed);
  case CommandLine::Action::Version: return Answer(vz::VersionLine() + "\n", outputClosed);
  case CommandLine::Action::Screenshot: return StartScreenshot(argc, argv);
  case CommandLine::Action::Default:
    if (const std::optional<int> status = PrepareDefault(line, argc, argv, options)) return *status;
    break;
  case CommandLine::Action::Batch: break;
  case CommandLine::Action::Run:
    options.mode = vz::headless::BatchOptions::Mode::Script;
    options.script = vz::DecodeUtf8Name(line.file);
    options.trace = line.trace;
    options.profile = line.profile;
    // Such a file cannot be opened: the run goes on to its load error and 1.
    if (options.script.size() > kLongestName) TooLong(kLongestName);
    break;
  case CommandLine::Action::List:
  case CommandLine::Action::Steps: return ListFile(line, outputClosed);
  }
  return vz::headless::RunBatch(options);
}
