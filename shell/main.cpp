// voroveze-window: the window face of voroveZE.
//   voroveze-window [FILE]                 the console window; FILE is run at once
//   voroveze-window --screenshot OUT.png   standard input typed as keystrokes, then
//                                          a picture of the window when it asks for
//                                          more than there is
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include <QApplication>
#include <QPixmap>
#include <QTimer>

#include "headless/utf8.h"
#include "shell/app_icon.h"
#include "shell/key_stream.h"
#include "shell/main_window.h"
#include "shell/message_filter.h"
#include "shell/qt_text.h"
#include "shell/single_instance.h"

namespace {

struct Options {
  std::optional<QString> screenshot;
  std::optional<QString> file;
};

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

std::optional<Options> ParseArguments(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--screenshot" && i + 1 < argc) {
      options.screenshot = QString::fromLocal8Bit(argv[++i]);
    } else if (argument == "--screen") {
      // The headless face's options, passed on with the rest: nothing to the window.
    } else if (argument == "--pixels" && i + 1 < argc) {
      ++i;
    } else if (!argument.empty() && argument[0] != '-' && !options.file) {
      options.file = vz::shell::ToQString(vz::DecodeUtf8Name(argv[i]));   // bytes that are no UTF-8 kept
    } else {
      return std::nullopt;
    }
  }
  return options;
}

std::u16string ReadStandardInput() {
  std::string bytes((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  return vz::headless::DecodeUtf8(bytes);
}

} // namespace

int main(int argc, char** argv) {
  const auto options = ParseArguments(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: voroveze-window [FILE] | --screenshot FILE.png\n");
    return 2;
  }
  // A picture needs no screen: without a display the offscreen platform draws it.
  if (options->screenshot && !HasDisplay() && std::getenv("QT_QPA_PLATFORM") == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }

  vz::shell::InstallMessageFilter();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("voroveZE"));
  QApplication::setDesktopFileName(QStringLiteral("voroveze"));
  QApplication::setWindowIcon(vz::shell::AppIcon());

  std::optional<vz::shell::SingleInstance> instance;
  if (!options->screenshot) {
    instance.emplace(vz::shell::SingleInstance::DefaultName());
    if (instance->NotifyRunning()) return 0;
    instance->Listen();
  }

  vz::shell::MainWindow window;
  if (instance) {
    QObject::connect(&*instance, &vz::shell::SingleInstance::ActivationRequested, &window,
                     &vz::shell::MainWindow::Activate);
  }
  int status = 0;
  if (options->screenshot) {
    const QString target = *options->screenshot;
    window.SetKeyStream(std::make_unique<vz::shell::KeyStream>(ReadStandardInput()),
                        [&window, &status, target] {
                          const QPixmap picture = window.grab();
                          if (!picture.save(target, "PNG")) {
                            std::fprintf(stderr, "voroveze: cannot write %s\n",
                                         target.toLocal8Bit().constData());
                            status = 1;
                          }
                          window.close();
                        });
  }
  window.show();
  std::optional<std::u16string> file;
  if (options->file) file = vz::shell::ToU16(*options->file);   // as given, as `run "FILE"` would be typed
  window.Start(file);
  const int loopStatus = QApplication::exec();
  return status != 0 ? status : loopStatus;
}
