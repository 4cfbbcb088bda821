// The window's speed on the offscreen platform, against its targets:
//   a full repaint of a 40 x 40 screen                 under 2 ms
//   10,000 lines printed through the window            under 1 s
//   BREAK to the break message while a tight loop runs under 50 ms
//   start to the first OK in the window                under 300 ms
//     (measured for a window in this process, and for the whole program
//     until it has saved a picture of its first OK)
// Prints one line per measurement (the median of several rounds) and exits 0
// when every target is met, 3 when one is missed, 1 when a run failed.
//
//   window_bench [--rounds N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include "shell/console_view.h"
#include "shell/main_window.h"
#include "shell/message_filter.h"

using namespace vz;
using namespace vz::shell;

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

bool WaitingForLine(MainWindow& window) {
  const Keyboard& keyboard = window.GetSession().keyboard;
  return keyboard.InputActive() && keyboard.ActiveKind() == InputKind::Line;
}

bool HasRow(const Screen& screen, std::u16string_view text) {
  for (int row = 0; row < screen.rows; ++row) {
    std::u16string line;
    for (int column = 0; column < screen.columns; ++column) {
      const char16_t unit = screen.cellChar[Screen::CellIndex(column, row)];
      line += unit == 0 ? u' ' : unit;
    }
    while (!line.empty() && line.back() == u' ') line.pop_back();
    if (line == text) return true;
  }
  return false;
}

// Enters a line as typed characters, the way the keyboard delivers them.
void Type(MainWindow& window, std::u16string_view text) {
  for (const char16_t unit : text) window.GetSession().keyboard.OnChar(unit);
  window.GetSession().keyboard.OnChar(u'\r');
}

std::unique_ptr<MainWindow> Started(double* startMs = nullptr) {
  const auto begin = Clock::now();
  auto window = std::make_unique<MainWindow>();
  window->show();
  window->Start();
  if (!WaitFor([&] { return WaitingForLine(*window); })) return nullptr;
  // The first OK is on the screen when the window has painted it.
  window->View()->repaint();
  if (startMs != nullptr) *startMs = Milliseconds(Clock::now() - begin);
  return window;
}

int Failed(const char* step) {
  std::fprintf(stderr, "window_bench: %s did not finish\n", step);
  return 1;
}

struct Result {
  const char* name;
  double value;
  double target;
};

} // namespace

int main(int argc, char** argv) {
  int rounds = 7;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: window_bench [--rounds N]\n");
      return 2;
    }
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  InstallMessageFilter();
  QApplication app(argc, argv);

  std::vector<double> repaint, printing, breaking, start, program;
  for (int round = 0; round < rounds; ++round) {
    double startMs = 0;
    auto window = Started(&startMs);
    if (!window) {
      std::fprintf(stderr, "window_bench: the window did not start\n");
      return 1;
    }
    start.push_back(startMs);

    // A full 40 x 40 screen of glyphs in two colours, repainted whole.
    // (The interpreter waits for a line, so the UI side may fill the cells.)
    Screen& screen = window->GetSession().screen;
    screen.SetSize(kMaxScreenSize, kMaxScreenSize);
    for (int column = 0; column < kMaxScreenSize; ++column) {
      for (int row = 0; row < kMaxScreenSize; ++row) {
        screen.SetForegroundColour((column + row) % 2 ? 255 : 0, 0, 0);
        screen.WriteCell(column, row, static_cast<char16_t>(u'A' + (column + row) % 26), false);
      }
    }
    screen.SetForegroundColour(0, 0, 0);
    ConsoleView& view = *window->View();
    const Rect area = view.Painter().TextArea(QSize(1, 1));
    const QSize client(area.Width() + 40, area.Height() + 40);
    QImage target(client, QImage::Format_RGB32);
    {
      QPainter painter(&target);
      view.Painter().Paint(painter, client, QRect(QPoint(0, 0), client)); // warm the glyph cache
    }
    constexpr int kRepaints = 50;
    const auto paintBegin = Clock::now();
    for (int i = 0; i < kRepaints; ++i) {
      QPainter painter(&target);
      view.Painter().Paint(painter, client, QRect(QPoint(0, 0), client));
    }
    repaint.push_back(Milliseconds(Clock::now() - paintBegin) / kRepaints);

    // 10,000 lines through the window, shown as they scroll by.
    screen.SetSize(kDefaultScreenSize, kDefaultScreenSize);
    screen.Clear();
    const auto printBegin = Clock::now();
    Type(*window, u"for i=1 to 10000:print i:next");
    if (!WaitFor([&] { return WaitingForLine(*window); })) return Failed("printing");
    window->View()->repaint();
    printing.push_back(Milliseconds(Clock::now() - printBegin));

    // BREAK while a tight loop runs.
    Type(*window, u"10 goto 10");
    if (!WaitFor([&] { return WaitingForLine(*window); })) return Failed("the loop's entry");
    Type(*window, u"run");
    WaitFor([] { return false; }, 100); // let the loop run
    const auto breakBegin = Clock::now();
    window->RunCommand(Command::Break);
    if (!WaitFor([&] { return HasRow(window->GetSession().screen, u"Break in 10"); })) {
      const Screen& screen = window->GetSession().screen;
      for (int row = 0; row < screen.rows; ++row) {
        for (int column = 0; column < screen.columns; ++column) {
          const char16_t unit = screen.cellChar[Screen::CellIndex(column, row)];
          std::fputc(unit >= 32 && unit < 127 ? char(unit) : '.', stderr);
        }
        std::fputc('\n', stderr);
      }
      return Failed("the break");
    }
    breaking.push_back(Milliseconds(Clock::now() - breakBegin));
    window->CloseWithoutAsking();

    // The program itself, from its start to the picture of its first OK.
    QTemporaryDir dir;
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    const auto processBegin = Clock::now();
    process.start(VOROVEZE_WINDOW_PROGRAM, {"--screenshot", dir.filePath("first.png")});
    if (!process.waitForFinished(20000) || process.exitCode() != 0) return Failed("the program");
    program.push_back(Milliseconds(Clock::now() - processBegin));
  }

  const Result results[] = {
      {"full repaint of 40 x 40 cells (ms)", Median(repaint), 2},
      {"10,000 printed lines (ms)", Median(printing), 1000},
      {"BREAK to the break message (ms)", Median(breaking), 50},
      {"start to the first OK (ms)", Median(start), 300},
      {"program start to a picture of it (ms)", Median(program), 300},
  };
  bool met = true;
  for (const Result& result : results) {
    const bool ok = result.value < result.target;
    met = met && ok;
    std::printf("%-40s %9.3f  target < %g  %s\n", result.name, result.value, result.target, ok ? "ok" : "MISSED");
  }
  return met ? 0 : 3;
}
