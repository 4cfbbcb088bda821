// The first window on a small screen: at a scale factor of 2 on a 1280 x 1024
// screen (640 x 512 to the window), the window with its soft keys fits inside
// the screen's available area. The offscreen platform is given that screen
// before the application starts.
#include <QApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "window_fixture.h"

using namespace vz;
using namespace vz::shell;
using namespace vz::shell::testing;

class WindowScreenTest : public QObject {
  Q_OBJECT
private slots:
  void firstWindowFitsASmallScreen() {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(available.size(), QSize(640, 512)); // the screen this test set up
    auto window = StartWindow();
    QVERIFY(window);
    QTest::qWait(50);
    const QRect frame = window->frameGeometry();
    QVERIFY2(
        available.contains(frame),
        qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    // BREAK and MENU are on the screen.
    for (QWidget* key : {static_cast<QWidget*>(window->BreakButton()), static_cast<QWidget*>(window->MenuButton())}) {
      const QRect onScreen(key->mapToGlobal(QPoint(0, 0)), key->size());
      QVERIFY(available.contains(onScreen));
    }
    // The whole console shows: the banner at the top, the last row at the bottom.
    QVERIFY(Enter(*window, "print 6*7"));
    QVERIFY(FindRow(window->GetSession().screen, "42") > 0);
    ConsoleView* view = window->View();
    const QRect client = view->rect();
    QVERIFY(client.contains(view->Painter().CellRect(view->size(), 0, 0)));
    QVERIFY(client.contains(view->Painter().CellRect(view->size(), 19, 19)));
  }

  void fitKeepsWhatFitsAndShrinksWhatDoesNot() {
    QCOMPARE(FitIntoScreen(QSize(480, 570), QSize(1920, 1080), QSize(4, 30)), QSize(480, 570));
    QCOMPARE(FitIntoScreen(QSize(480, 570), QSize(640, 512), QSize(4, 30)), QSize(480, 482));
    QCOMPARE(FitIntoScreen(QSize(480, 570), QSize(400, 300), QSize(0, 0)), QSize(400, 300));
  }
};

int main(int argc, char** argv) {
  // A 1280 x 1024 screen shown at twice the size.
  QTemporaryDir dir;
  const QString config = dir.filePath("screen.json");
  {
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return 1;
    file.write(R"({"windowFrameMargins": true, "screens": [{"name": "small", "x": 0, "y": 0,
                  "width": 1280, "height": 1024, "logicalDpi": 96, "logicalBaseDpi": 96,
                  "dpr": 1}]})");
  }
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  WindowScreenTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_screen_test.moc"
