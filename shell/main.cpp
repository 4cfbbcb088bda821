// voroveze-window: the window face of voroveZE.
//   voroveze-window [FILE]                 the console window; FILE is run at once
//   voroveze-window --screenshot OUT.png   standard input typed as keystrokes, then
//                                          a picture of the window when it asks for
//                                          more than there is
//   voroveze-window --help | --version
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include "control/key_stream.h"
#include "control/version.h"
#include "platform/display.h"
#include "platform/utf8.h"
#include "shell/app_icon.h"
#include "shell/main_window.h"
#include "shell/message_filter.h"
#include "shell/qt_text.h"
#include "shell/single_instance.h"
#include "shell/window_memory.h"

namespace {

// The parsed command line. The two optionals stay empty unless given; help and version are set
// only by the first argument and end the parsing at once.
struct Options {
  std::optional<QString> screenshot;
  std::optional<QString> file;
  bool help = false;
  bool version = false;
};

constexpr char kUsage[] = "usage: voroveze-window [FILE] | --screenshot FILE.png | --help | --version\n";

constexpr char kHelp[] =
    "\n"
    "The console window of voroveZE. With FILE, the command run \"FILE\" is typed at the\n"
    "first prompt. One window runs per user and display: a later start brings it to\n"
    "the front and hands FILE over to it, which runs it as the menu's Run does.\n"
    "\n"
    "  --screenshot PNG  type standard input (UTF-8, LF is Enter) into the window and\n"
    "                    save a picture of it once the input is used up; needs no\n"
    "                    display\n"
    "  --help            this text\n"
    "  --version         the version\n"
    "\n"
    "Keys beyond the handheld's: Pause or Ctrl+Break is BREAK, and so is Ctrl+C while\n"
    "a program runs (at a prompt or a program's input it is the cancel code); F10\n"
    "opens MENU, Ctrl+N, Ctrl+O and Ctrl+S are New, Open and Save, Ctrl+Q exits,\n"
    "Delete removes the character under the cursor, Home and End go to the start and\n"
    "end of the line, Ctrl+Enter and Ctrl+J are Enter, a click puts the cursor there,\n"
    "Ctrl+Plus, Ctrl+Minus and Ctrl+0 zoom, Ctrl+Shift+C copies the selected text,\n"
    "Ctrl+A is About, Ctrl+V and Shift+Insert paste.\n"
    "\n"
    "Wrong arguments give status 2.\n";

// Reads the arguments from left to right and returns nothing for a command line it cannot accept,
// which main answers with the usage line and status 2. That covers an unknown option, an empty
// argument, a second FILE, --help after another argument, and --screenshot or --pixels as the last
// word, where the value is missing.
std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (i == 1 && (argument == "--help" || argument == "-h")) {
      options.help = true;
      return options;
    }
    if (i == 1 && argument == "--version") {
      options.version = true;
      return options;
    }
    if (argument == "--screenshot" && i + 1 < argc) {
      // The increment uses up the value: in --screenshot a.png b.qm the loop next sees b.qm, which
      // becomes the file. A repeated option replaces the earlier target.
      options.screenshot = QString::fromLocal8Bit(argv[++i]);
    } else if (argument == "--screen") {
      // The headless face's options, passed on with the rest: nothing to the window.
    } else if (argument == "--pixels" && i + 1 < argc) {
      // The value is stepped over; otherwise it could be taken as FILE.
      ++i;
    } else if (!argument.empty() && argument[0] != '-' && !options.file) {
      options.file = vz::shell::ToQString(vz::DecodeUtf8Name(argv[i])); // bytes that are no UTF-8 kept
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// Standard input whole, as --screenshot types it; nothing, with the reason on
// standard error, when it cannot be read (a folder, say).
std::optional<std::u16string> ReadStandardInput() {
  std::string bytes;
  std::array<char, 1 << 16> buffer;
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buffer.data(), buffer.size());
    if (n > 0) {
      bytes.append(buffer.data(), static_cast<std::size_t>(n));
    } else if (n == 0) {
      return vz::DecodeUtf8(bytes);
    } else if (errno != EINTR) {
      std::fprintf(stderr, "voroveze: cannot read standard input: %s\n", std::strerror(errno));
      return std::nullopt;
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  const auto options = ParseArguments(argc, argv);
  if (!options) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (options->help) {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (options->version) {
    std::printf("%s\n", vz::VersionLine().c_str());
    return 0;
  }
  // A picture needs no screen: without a display the offscreen platform draws it.
  if (options->screenshot && !vz::platform::DisplayReachable() && std::getenv("QT_QPA_PLATFORM") == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }

  vz::shell::InstallMessageFilter();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("voroveZE"));
  QApplication::setDesktopFileName(QStringLiteral("voroveze"));
  QApplication::setWindowIcon(vz::shell::AppIcon());

  std::optional<vz::shell::SingleInstance> instance;
  if (!options->screenshot) {
    const QString name = vz::shell::SingleInstance::DefaultName();
    if (name.isEmpty()) {
      std::fputs("voroveze: no folder of this user's own for the window's socket; this window runs alone\n", stderr);
    } else {
      instance.emplace(name);
      if (instance->NotifyRunning(options->file)) return 0; // the running window takes the file
      instance->Listen();
    }
  }

  // The window's place and recent files; a picture is made without them.
  std::optional<vz::shell::WindowMemory> memory;
  vz::shell::MainWindow window;
  if (!options->screenshot) window.Remember(memory.emplace());
  if (instance) window.ListenTo(*instance);
  int status = 0;
  if (options->screenshot) {
    const QString target = *options->screenshot;
    std::optional<std::u16string> typed = ReadStandardInput();
    if (!typed) return 1;
    window.SetKeyStream(std::make_unique<vz::KeyStream>(std::move(*typed)), [&window, &status, target] {
      const QPixmap picture = window.grab();
      if (!picture.save(target, "PNG")) {
        std::fprintf(stderr, "voroveze: cannot write %s\n", target.toLocal8Bit().constData());
        status = 1;
      }
      window.CloseWithoutAsking();
    });
  }
  window.show();
  std::optional<std::u16string> file;
  if (options->file) file = vz::shell::ToU16(*options->file); // as given, as `run "FILE"` would be typed
  window.Start(file);
  const int loopStatus = QApplication::exec();
  return status != 0 ? status : loopStatus;
}
