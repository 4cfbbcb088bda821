// The question before the window replaces a changed program on the user's
// behalf: every way a command can replace it asks, each answer does what it
// says, a file handed over while the window asks waits for the answer, and
// BASIC statements never ask.
#include <QElapsedTimer>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

#include "shell/single_instance.h"
#include "window_fixture.h"

using namespace vz;
using namespace vz::shell;
using namespace vz::shell::testing;

namespace {

// How a command reaches the window.
enum class Route { Open, RunFile, New, Drop, HandOver, Exit, CloseButton };

bool WriteText(const QString& path, const QByteArray& text) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A listing that is no longer the file's: `save` writes it as UTF-16.
bool SavedWithLine(const QString& path, const char* line) {
  QByteArray wide;
  for (const char* c = line; *c != 0; ++c) wide += QByteArray(1, *c) + QByteArray(1, '\0');
  return ReadAll(path).contains(wide);
}

// A window listening for later starts on a socket of its own.
struct Rig {
  QTemporaryDir dir;
  QString socketName = QStringLiteral("voroveze-question-test-%1").arg(QCoreApplication::applicationPid());
  SingleInstance instance{socketName};
  std::unique_ptr<MainWindow> window;
  QString file = dir.filePath(QStringLiteral("other.bas"));

  bool Start() {
    if (!WriteText(file, "10 print \"from the file\"\n") || !instance.Listen()) return false;
    window = StartWindow();
    if (!window) return false;
    window->ListenTo(instance);
    return true;
  }

  // A later start hands `path` over and ends.
  bool HandOver(const QString& path) {
    bool answered = false;
    std::thread later([&] { answered = SingleInstance(socketName).NotifyRunning(path, 3000); });
    later.join();
    return answered;
  }

  bool Choose(Route route) {
    switch (route) {
    case Route::Open:
    case Route::RunFile:
      ChooseInNextFileDialog(file);
      window->RunCommand(route == Route::Open ? Command::Open : Command::RunFile);
      return true;
    case Route::New: window->RunCommand(Command::New); return true;
    case Route::Drop: return DropFile(*window, file);
    case Route::HandOver: return HandOver(file);
    case Route::Exit: window->RunCommand(Command::Exit); return true;
    case Route::CloseButton: window->close(); return true;
    }
    return false;
  }

  const Screen& TheScreen() const { return window->GetSession().screen; }
};

} // namespace

Q_DECLARE_METATYPE(Route)

class WindowQuestionTest : public QObject {
  Q_OBJECT
private slots:
  void everyWayOfReplacingAsks_data() {
    QTest::addColumn<Route>("route");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    const std::pair<const char*, Route> routes[] = {{"open", Route::Open},
                                                    {"run...", Route::RunFile},
                                                    {"new", Route::New},
                                                    {"drop", Route::Drop},
                                                    {"hand-over", Route::HandOver},
                                                    {"exit", Route::Exit},
                                                    {"close button", Route::CloseButton}};
    for (const auto& [name, route] : routes) {
      QTest::newRow(qPrintable(QString(name) + ", cancel")) << route << QMessageBox::Cancel;
      QTest::newRow(qPrintable(QString(name) + ", discard")) << route << QMessageBox::Discard;
    }
  }

  // Cancel keeps the program and does nothing; Discard carries the command out.
  void everyWayOfReplacingAsks() {
    QFETCH(Route, route);
    QFETCH(QMessageBox::StandardButton, answer);
    Rig rig;
    QVERIFY(rig.Start());
    MainWindow& window = *rig.window;
    QVERIFY(Enter(window, "10 print \"mine\""));
    QVERIFY(rig.Choose(route));
    QVERIFY(AnswerChangedQuestion(window, answer));

    const bool closes = route == Route::Exit || route == Route::CloseButton;
    if (answer == QMessageBox::Cancel) {
      QTest::qWait(200);
      QVERIFY(window.isVisible());
      QVERIFY(WaitingForLine(window));
      QVERIFY(window.ProgramChanged());
      QVERIFY(Enter(window, "run"));
      QVERIFY2(FindRow(rig.TheScreen(), "mine") >= 0, qPrintable(ScreenText(rig.TheScreen())));
      QCOMPARE(FindRow(rig.TheScreen(), "from the file"), -1);
      return;
    }
    if (closes) {
      QTRY_VERIFY(!window.isVisible());
      QVERIFY(window.GetSession().Finished());
      return;
    }
    QVERIFY(QTest::qWaitFor([&] { return !window.ProgramChanged() && WaitingForLine(window); }, 5000 * kSlowdown));
    QVERIFY(Enter(window, "run"));
    QCOMPARE(FindRow(rig.TheScreen(), "mine"), -1);
    const bool fromFile = route != Route::New;
    QCOMPARE(FindRow(rig.TheScreen(), "from the file") >= 0, fromFile);
  }

  void saveFirst_data() {
    QTest::addColumn<bool>("named");
    QTest::newRow("to the file last saved") << true;
    QTest::newRow("through save as") << false;
  }

  // Save writes the program first, to its file or to the name Save As gives,
  // and only then is the command carried out.
  void saveFirst() {
    QFETCH(bool, named);
    Rig rig;
    QVERIFY(rig.Start());
    MainWindow& window = *rig.window;
    const QString mine = rig.dir.filePath(QStringLiteral("mine.qm"));
    if (named) QVERIFY(Enter(window, QStringLiteral("save \"%1\"").arg(mine)));
    QVERIFY(Enter(window, "20 print \"mine\""));
    QVERIFY(window.ProgramChanged());
    QVERIFY(rig.Choose(Route::RunFile));
    if (!named) ChooseInNextFileDialog(mine);
    QVERIFY(AnswerChangedQuestion(window, QMessageBox::Save));
    QVERIFY(WaitForRow(window, "from the file", 0, 10000 * kSlowdown));
    QVERIFY(SavedWithLine(mine, "20 print \"mine\""));
    QVERIFY(!window.ProgramChanged());
  }

  // A save that fails (its folder is gone) leaves the program where it was: the
  // command is not carried out.
  void aFailedSaveKeepsTheProgram() {
    Rig rig;
    QVERIFY(rig.Start());
    MainWindow& window = *rig.window;
    const QString folder = rig.dir.filePath(QStringLiteral("gone"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(Enter(window, QStringLiteral("save \"%1/mine.qm\"").arg(folder)));
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(Enter(window, "20 print \"mine\""));
    QVERIFY(rig.Choose(Route::Open));
    QVERIFY(AnswerChangedQuestion(window, QMessageBox::Save));
    QVERIFY(WaitForRow(window, "Save Error in 0"));
    QTest::qWait(200);
    QVERIFY(window.ProgramChanged());
    QVERIFY(Enter(window, "run"));
    QVERIFY(FindRow(rig.TheScreen(), "mine") >= 0);
    QCOMPARE(FindRow(rig.TheScreen(), "from the file"), -1);
  }

  // A file handed over while the window asks about another command waits for
  // that answer and is then asked about itself.
  void aHandOverWaitsForTheOpenQuestion() {
    Rig rig;
    QVERIFY(rig.Start());
    MainWindow& window = *rig.window;
    QVERIFY(Enter(window, "10 print \"mine\""));
    QVERIFY(rig.Choose(Route::New));
    QVERIFY(QTest::qWaitFor([&] { return ChangedQuestionOpen(window); }, 5000));
    QVERIFY(rig.HandOver(rig.file));
    QTest::qWait(300);
    QCOMPARE(window.findChildren<QMessageBox*>(QStringLiteral("changedProgram")).size(), 1);
    QCOMPARE(FindRow(rig.TheScreen(), "from the file"), -1);
    QVERIFY(AnswerChangedQuestion(window, QMessageBox::Cancel));  // not New
    QVERIFY(AnswerChangedQuestion(window, QMessageBox::Discard)); // but the file
    QVERIFY(WaitForRow(window, "from the file"));
  }

  // With nothing to lose nothing waits: Exit closes at once after New, though
  // the program sleeps and New has not been typed yet.
  void unchangedExitDoesNotWait() {
    Rig rig;
    QVERIFY(rig.Start());
    MainWindow& window = *rig.window;
    QVERIFY(Enter(window, QStringLiteral("load \"%1\"").arg(rig.file)));
    TypeLine(window, "waitms 5000");
    QTest::qWait(100);
    QElapsedTimer timer;
    timer.start();
    window.RunCommand(Command::New);
    window.RunCommand(Command::Exit);
    QTRY_VERIFY_WITH_TIMEOUT(!window.isVisible(), 2000);
    QVERIFY2(timer.elapsed() < 1000 * kSlowdown, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!ChangedQuestionOpen(window));
  }

  // The language stays as it is: `new`, `load` and `run "FILE"` typed at the
  // console replace a changed program without a question.
  void statementsNeverAsk_data() {
    QTest::addColumn<QString>("statement");
    QTest::newRow("new") << QStringLiteral("new");
    QTest::newRow("load") << QStringLiteral("load \"%1\"");
    QTest::newRow("run") << QStringLiteral("run \"%1\"");
    QTest::newRow("in a program") << QStringLiteral("20 run \"%1\"");
  }

  void statementsNeverAsk() {
    QFETCH(QString, statement);
    Rig rig;
    QVERIFY(rig.Start());
    MainWindow& window = *rig.window;
    QVERIFY(Enter(window, "10 print \"mine\""));
    const QString line = statement.contains(u'%') ? statement.arg(rig.file) : statement;
    QVERIFY(Enter(window, line));
    if (line.startsWith(u'2')) QVERIFY(Enter(window, "run"));
    QVERIFY(QTest::qWaitFor([&] { return !window.ProgramChanged() && WaitingForLine(window); }, 5000));
    QVERIFY(!ChangedQuestionOpen(window));
  }
};

QTEST_MAIN(WindowQuestionTest)
#include "window_question_test.moc"
