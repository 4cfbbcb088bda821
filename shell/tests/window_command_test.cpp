// Commands the window types for the user, as an adversary and a busy program
// would meet them: file names that would change the typed line, commands that
// do not fit the console region, a file handed over by a later start, and a
// program that turns the display as fast as it can.
#include <algorithm>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <thread>

#include "shell/single_instance.h"
#include "window_fixture.h"

using namespace vz;
using namespace vz::shell;
using namespace vz::shell::testing;

namespace {

const QByteArray kVictimContent(
    "\xFF\xFE"
    "1\0"
    "0\0"
    " \0"
    "p\0"
    "r\0"
    "i\0"
    "n\0"
    "t\0"
    " \0"
    "1\0"
    "\r\0"
    "\n\0",
    26);

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The process's resident size in bytes.
qint64 ResidentBytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLongLong() * 4096 : 0;
}

// The process's current folder for the life of the object.
class CurrentFolder {
public:
  explicit CurrentFolder(const QString& path) : previous_(QDir::currentPath()) { QDir::setCurrent(path); }
  ~CurrentFolder() { QDir::setCurrent(previous_); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
  QString previous_;
};

// Counts the events of one type an object receives.
struct EventCounter : QObject {
  explicit EventCounter(QEvent::Type type) : type(type) {}
  bool eventFilter(QObject*, QEvent* event) override {
    count += event->type() == type;
    return false;
  }
  QEvent::Type type;
  int count = 0;
};

enum class Route { StartArgument, Drop, HandOver, Open, RunFile, SaveAs };

} // namespace

Q_DECLARE_METATYPE(Route)

class WindowCommandTest : public QObject {
  Q_OBJECT
private slots:
  // A name that would end the string literal or act as a key of the line editor
  // is refused with a message box on every way a path reaches the console; the
  // file it aims at is untouched and nothing is typed.
  void namesThatWouldChangeTheCommandAreRefused_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<QString>("trick");
    const std::pair<const char*, Route> routes[] = {{"start", Route::StartArgument}, {"drop", Route::Drop},
                                                    {"hand-over", Route::HandOver},  {"open", Route::Open},
                                                    {"run...", Route::RunFile},      {"save as", Route::SaveAs}};
    for (const auto& [name, route] : routes) {
      // A form feed clears what came before it, so the rest runs as a line.
      QTest::newRow(qPrintable(QString(name) + ", form feed")) << route << QStringLiteral("\f");
      const bool dialog = route == Route::Open || route == Route::RunFile || route == Route::SaveAs;
      if (dialog) {
        // The file dialog reads quotes as its own; a CR enters the line early.
        QTest::newRow(qPrintable(QString(name) + ", carriage return")) << route << QStringLiteral("\r");
      } else {
        // A quote ends the name early: the rest is another statement.
        QTest::newRow(qPrintable(QString(name) + ", quote")) << route << QStringLiteral("\":");
      }
    }
  }

  void namesThatWouldChangeTheCommandAreRefused() {
    QFETCH(Route, route);
    QFETCH(QString, trick);
    QTemporaryDir dir;
    const QString victim = dir.filePath("victim.qm");
    QVERIFY(WriteBytes(victim, kVictimContent));
    // The rest of the name is a save over the victim, in the interpreter's folder.
    const CurrentFolder folder(dir.path());
    const bool dialog = route == Route::Open || route == Route::RunFile || route == Route::SaveAs;
    const QString name =
        dir.filePath("evil") + trick + (dialog ? QStringLiteral("save victim.qm") : QStringLiteral("save \"victim.qm"));
    if (route == Route::Open || route == Route::RunFile) QVERIFY(WriteBytes(name, kVictimContent));

    // Started with the name, the window must not type it at the first prompt.
    auto window = std::make_unique<MainWindow>();
    QSignalSpy refusals(window.get(), &MainWindow::CommandRefused);
    window->show();
    window->Start(route == Route::StartArgument ? std::optional(name.toStdU16String()) : std::nullopt);
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    const QString before = ScreenText(window->GetSession().screen);
    const QString socketName = QStringLiteral("voroveze-command-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance instance(socketName);
    switch (route) {
    case Route::StartArgument: break;
    case Route::Drop: QVERIFY(DropFile(*window, name)); break;
    case Route::HandOver: {
      QVERIFY(instance.Listen());
      window->ListenTo(instance);
      bool answered = false;
      std::thread later([&] { answered = SingleInstance(socketName).NotifyRunning(name, 3000); });
      QVERIFY(QTest::qWaitFor([&] { return refusals.count() > 0; }, 5000));
      later.join();
      QVERIFY(answered);
      break;
    }
    case Route::Open:
    case Route::RunFile:
    case Route::SaveAs:
      ChooseInNextFileDialog(name);
      window->RunCommand(route == Route::Open      ? Command::Open
                         : route == Route::RunFile ? Command::RunFile
                                                   : Command::SaveAs);
      break;
    }
    QVERIFY(QTest::qWaitFor([&] { return refusals.count() > 0; }, 5000));
    QVERIFY(!refusals.first().first().toString().isEmpty());
    const auto* box = window->findChild<QMessageBox*>(QStringLiteral("refusal"));
    QVERIFY(box != nullptr && box->isVisible());
    QTest::qWait(200);
    QVERIFY(WaitingForLine(*window));
    QCOMPARE(ReadAll(victim), kVictimContent); // byte for byte
    QCOMPARE(ScreenText(window->GetSession().screen), before);
  }

  // With a plane over 18 of 20 rows the console region has 40 cells: a Save As
  // whose command is longer is refused with a message box and saves nothing;
  // once the plane is closed the same command saves.
  void commandLongerThanTheRegionIsRefused() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a-name-long-enough-to-need-three-rows.qm"));
    QVERIFY(path.size() > 40);
    auto window = StartWindow();
    QVERIFY(window);
    QSignalSpy refusals(window.get(), &MainWindow::CommandRefused);
    QVERIFY(Enter(*window, "10 print \"kept\""));
    QVERIFY(Enter(*window, "graph 18,8,8"));
    QCOMPARE(window->GetSession().screen.regionRows, 2);
    ChooseInNextFileDialog(path);
    window->RunCommand(Command::SaveAs);
    QVERIFY(QTest::qWaitFor([&] { return refusals.count() > 0; }, 5000));
    auto* box = window->findChild<QMessageBox*>(QStringLiteral("refusal"));
    QVERIFY(box != nullptr);
    // It names the statement that closes the plane (graph 0 is a Syntax
    // Error) and says what happened to a running program.
    QVERIFY2(box->text().contains(QStringLiteral("(type graph)")), qPrintable(box->text()));
    QVERIFY(!box->text().contains(QStringLiteral("graph 0")));
    QVERIFY(box->text().contains(QStringLiteral("stopped")));
    box->accept(); // the user has read it
    QTest::qWait(200);
    QVERIFY(WaitingForLine(*window));
    QVERIFY(!QFile::exists(path));

    QVERIFY(Enter(*window, "graph"));
    ChooseInNextFileDialog(path);
    window->RunCommand(Command::SaveAs);
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(path) && WaitingForLine(*window); }, 10000 * kSlowdown));
    QCOMPARE(refusals.count(), 1);
    QVERIFY(ReadAll(path).contains(QByteArray("k\0e\0p\0t\0", 8)));
  }

  // A later start on the same display hands its file to the running window,
  // which runs it as the menu's Run does: the console cleared, `run "PATH"`.
  void fileHandedOverIsRun() {
    QTemporaryDir dir;
    const QString path = dir.filePath("handed.qm");
    const char16_t listing[] =
        u"\xFEFF"
        u"10 print \"handed over\"\r\n";
    QVERIFY(WriteBytes(path, QByteArray(reinterpret_cast<const char*>(listing), sizeof(listing) - 2)));
    const QString socketName = QStringLiteral("voroveze-handover-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance instance(socketName);
    QVERIFY(instance.Listen());
    auto window = StartWindow();
    QVERIFY(window);
    window->ListenTo(instance);
    // The later start runs in another folder: a relative name is made absolute there.
    bool answered = false;
    {
      const CurrentFolder folder(dir.path());
      std::thread later(
          [&] { answered = SingleInstance(socketName).NotifyRunning(QStringLiteral("handed.qm"), 3000); });
      later.join();
    }
    QVERIFY(answered);
    const Screen& screen = window->GetSession().screen;
    QVERIFY(QTest::qWaitFor([&] { return FindRow(screen, "handed over") >= 0 && WaitingForLine(*window); }, 5000));
    QVERIFY2(RowText(screen, 0).startsWith(QStringLiteral("run \"/")), qPrintable(ScreenText(screen)));
  }

  // A program that turns the display in a tight loop leaves at most one turn
  // waiting and resizes the window at most once a frame: the process stays the
  // same size and BREAK is answered at once.
  void orientLoopStaysFlatAndBreaks() {
    auto window = StartWindow();
    QVERIFY(window);
    QVERIFY(Enter(*window, "10 orient 1: orient 0: goto 10"));
    EventCounter firstTurn(QEvent::Resize);
    window->installEventFilter(&firstTurn);
    TypeLine(*window, "run");
    // Running: a BREAK asked for before the run began would be cleared by it.
    QVERIFY(QTest::qWaitFor([&] { return firstTurn.count > 0; }, 5000));
    window->removeEventFilter(&firstTurn);
    QTest::qWait(300);
    const qint64 start = ResidentBytes();
    EventCounter resizes(QEvent::Resize);
    window->installEventFilter(&resizes);
    QElapsedTimer watched;
    watched.start();
    std::uint64_t mostWaiting = 0;
    for (int i = 0; i < 100; ++i) {
      QTest::qWait(10);
      mostWaiting = std::max(mostWaiting, window->Services().TurnsWaiting());
    }
    window->removeEventFilter(&resizes);
    QVERIFY2(mostWaiting <= 1, qPrintable(QString::number(mostWaiting)));
    const qint64 frames = watched.elapsed() / 16 + 1;
    QVERIFY2(resizes.count > 0 && resizes.count <= frames,
             qPrintable(QStringLiteral("%1 resizes in %2 frames").arg(resizes.count).arg(frames)));
#if !defined(__SANITIZE_ADDRESS__) // its quarantine keeps freed memory on purpose
    const qint64 grown = ResidentBytes() - start;
    QVERIFY2(grown < 16 * 1024 * 1024, qPrintable(QString::number(grown)));
#else
    (void)start;
#endif
    QVERIFY(!WaitingForLine(*window));
    QElapsedTimer timer;
    timer.start();
    window->RunCommand(Command::Break);
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    QVERIFY2(timer.elapsed() < 100 * kSlowdown, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(FindRow(window->GetSession().screen, "Break in 10") > 0);
    // The window still turns as it is asked.
    QVERIFY(Enter(*window, "orient 1"));
    QVERIFY(QTest::qWaitFor([&] { return window->View()->size() == QSize(536, 480); }, 2000));
    QVERIFY(Enter(*window, "orient 0"));
    QVERIFY(QTest::qWaitFor([&] { return window->View()->size() == QSize(480, 536); }, 2000));
  }
};

QTEST_MAIN(WindowCommandTest)
#include "window_command_test.moc"
