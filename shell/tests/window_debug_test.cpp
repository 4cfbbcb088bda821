// The debug panel as a user meets it: F12 opens it beside the console and closes
// it, F9 on a listed line sets a breakpoint, the run stops there and shows the
// line, the statement and the variables; the keys step and continue, a value
// typed into a cell is set; with the panel closed F5 and F8 reach the program.
#include <QTest>

#include "window_fixture.h"

using namespace vz;
using namespace vz::shell;
using namespace vz::shell::testing;

namespace {

bool PausedIn(MainWindow& window, int line) {
  return QTest::qWaitFor(
      [&] {
        QCoreApplication::processEvents();
        return window.GetDebugger().Paused() && window.Panel()->ShownLine() == line;
      },
      5000);
}

QString VariableCell(MainWindow& window, char name) {
  const int row = name >= 'a' ? name - 'a' : name - 'A';
  return window.Panel()->Variables()->item(row, name >= 'a' ? 3 : 1)->text();
}

} // namespace

class WindowDebugTest : public QObject {
  Q_OBJECT
private slots:
  void F12OpensThePanelBesideTheConsoleAndClosesIt() {
    auto window = StartWindow();
    QVERIFY(window);
    const int width = window->width();
    const QSize console = window->View()->size();
    QTest::keyClick(window->View(), Qt::Key_F12);
    QVERIFY(window->Panel()->isVisible());
    QTRY_COMPARE(window->width(), width + kDebugPanelWidth);
    QCOMPARE(window->View()->size(), console);
    QVERIFY(window->GetDebugger().Watching());
    QTest::keyClick(window->View(), Qt::Key_F12);
    QVERIFY(!window->Panel()->isVisible());
    QTRY_COMPARE(window->width(), width);
    QVERIFY(!window->GetDebugger().Watching());
    // The menu's entry does the same.
    window->RunCommand(Command::Debug);
    QVERIFY(window->Panel()->isVisible());
  }

  void ABreakpointOnAListedLineStopsTheRunThere() {
    auto window = StartWindow();
    QVERIFY(window);
    QVERIFY(Enter(*window, QStringLiteral("10 for I=1 to 3")));
    QVERIFY(Enter(*window, QStringLiteral("20 A=A+I:B=B+1")));
    QVERIFY(Enter(*window, QStringLiteral("30 next:print A;\",\";B")));
    QVERIFY(Enter(*window, QStringLiteral("cls:list 20")));
    QTest::keyClick(window->View(), Qt::Key_F12);
    QTest::keyClick(window->View(), Qt::Key_Up); // onto the listed line
    QTest::keyClick(window->View(), Qt::Key_F9);
    QVERIFY(window->GetDebugger().HasBreakpoint(20));
    QTest::keyClick(window->View(), Qt::Key_Down);
    TypeLine(*window, QStringLiteral("run"));
    QVERIFY(PausedIn(*window, 20));
    QVERIFY(window->Panel()->State()->text().contains(QStringLiteral("20")));
    QVERIFY(window->Panel()->Lines()->toPlainText().contains(QStringLiteral("> 20 A=A+I:B=B+1")));
    QCOMPARE(VariableCell(*window, 'I'), QStringLiteral("1"));
    QVERIFY(window->Panel()->Stack()->text().contains(QStringLiteral("for I to 3 step 1")));
    // F8 steps one statement; s does too while paused; the letter types nothing.
    QTest::keyClick(window->View(), Qt::Key_F8);
    QTRY_VERIFY(window->GetDebugger().Paused() && VariableCell(*window, 'A') == QStringLiteral("1"));
    QVERIFY(window->Panel()->Variables()->item('A' - 'A', 1)->font().bold()); // changed since the stop before
    QVERIFY(!window->Panel()->Variables()->item('B' - 'A', 1)->font().bold());
    QTest::keyClick(window->View(), Qt::Key_S);
    QTRY_VERIFY(window->GetDebugger().Paused() && VariableCell(*window, 'B') == QStringLiteral("1"));
    // A value typed into a cell is set.
    window->Panel()->Variables()->item('A' - 'A', 1)->setText(QStringLiteral("100"));
    QCOMPARE(VariableCell(*window, 'A'), QStringLiteral("100"));
    window->Panel()->Variables()->item('B' - 'A', 1)->setText(QStringLiteral("99999")); // refused
    QCOMPARE(VariableCell(*window, 'B'), QStringLiteral("1"));
    // F9 marks the line the panel shows, the next's; again, it clears it.
    QCOMPARE(window->Panel()->ShownLine(), 30);
    QTest::keyClick(window->View(), Qt::Key_F9);
    QVERIFY(window->GetDebugger().HasBreakpoint(30));
    QVERIFY(window->Panel()->Lines()->toPlainText().contains(QStringLiteral("\u25CF    1 > 30")));
    QTest::keyClick(window->View(), Qt::Key_F9);
    QVERIFY(!window->GetDebugger().HasBreakpoint(30));
    // F5 goes on to the breakpoint; b clears it there, and c runs to the end.
    QTest::keyClick(window->View(), Qt::Key_F5);
    QVERIFY(PausedIn(*window, 20));
    QTest::keyClick(window->View(), Qt::Key_B);
    QVERIFY(!window->GetDebugger().HasBreakpoint(20));
    QTest::keyClick(window->View(), Qt::Key_C);
    QVERIFY(WaitForRow(*window, QStringLiteral("105,3")));
  }

  void StepsOverAndOutOfASubroutine() {
    auto window = StartWindow();
    QVERIFY(window);
    QVERIFY(Enter(*window, QStringLiteral("10 gosub 100:A=5")));
    QVERIFY(Enter(*window, QStringLiteral("20 end")));
    QVERIFY(Enter(*window, QStringLiteral("100 B=1")));
    QVERIFY(Enter(*window, QStringLiteral("110 B=2:return")));
    QTest::keyClick(window->View(), Qt::Key_F12);
    QTest::keyClick(window->View(), Qt::Key_F8); // pauses at the next run's first statement
    TypeLine(*window, QStringLiteral("run"));
    QVERIFY(PausedIn(*window, 10));
    QTest::keyClick(window->View(), Qt::Key_F8, Qt::ShiftModifier); // over the gosub
    QTRY_VERIFY(window->GetDebugger().Paused() && VariableCell(*window, 'B') == QStringLiteral("2"));
    QCOMPARE(window->Panel()->ShownLine(), 10);
    window->GetDebugger().ToggleBreakpoint(100);
    QTest::keyClick(window->View(), Qt::Key_C);
    QVERIFY(WaitingForLine(*window) || QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    TypeLine(*window, QStringLiteral("run"));
    QVERIFY(PausedIn(*window, 100));
    QVERIFY(window->Panel()->Stack()->text().contains(QStringLiteral("gosub, returns to 10")));
    QTest::keyClick(window->View(), Qt::Key_F8, Qt::ControlModifier); // out of it
    QVERIFY(PausedIn(*window, 10));
    QTest::keyClick(window->View(), Qt::Key_U); // at the top level: to the end
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
  }

  void WithThePanelClosedTheFunctionKeysReachTheProgram() {
    auto window = StartWindow();
    QVERIFY(window);
    TypeLine(*window, QStringLiteral("print waitkey"));
    // A key pressed before the program asks for one is not kept for it.
    const Keyboard& keyboard = window->GetSession().keyboard;
    QVERIFY(QTest::qWaitFor([&] { return keyboard.InputActive() && keyboard.ActiveKind() == InputKind::Key; }, 5000));
    QTest::keyClick(window->View(), Qt::Key_F5);
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    QVERIFY(ScreenText(window->GetSession().screen).contains(QStringLiteral("116")));
    QVERIFY(!window->Panel()->isVisible());
  }

  // The heading: not running at the console's own line, running while a
  // program waits for its own input, not running again once it is over.
  void TheHeadingSaysWhetherAProgramRuns() {
    auto window = StartWindow();
    QVERIFY(window);
    const auto heading = [&] { return window->Panel()->State()->text(); };
    const QString notRunning = QStringLiteral("Not running (F8 pauses the next run at its first statement)");
    QTest::keyClick(window->View(), Qt::Key_F12);
    QCOMPARE(heading(), notRunning);
    TypeLine(*window, QStringLiteral("print waitchar"));
    QTRY_COMPARE(heading(), QStringLiteral("Running (F8 pauses at the next statement)"));
    QTRY_VERIFY(window->GetSession().keyboard.InputActive()); // waitchar asks
    QTest::keyClick(window->View(), Qt::Key_X);               // not the panel's while it runs
    QVERIFY(WaitForRow(*window, QStringLiteral("120")));
    QTRY_COMPARE(heading(), notRunning);
  }

  // Closing the window while the program is paused ends it promptly.
  void ClosingWhilePaused() {
    auto window = StartWindow();
    QVERIFY(window);
    QVERIFY(Enter(*window, QStringLiteral("10 goto 10")));
    window->GetDebugger().ToggleBreakpoint(10);
    TypeLine(*window, QStringLiteral("run"));
    QVERIFY(QTest::qWaitFor([&] { return window->GetDebugger().Paused(); }, 5000));
    QTRY_VERIFY(window->Panel()->isVisible()); // opened to show where it stopped
    window->CloseWithoutAsking();
    QVERIFY(window->GetSession().Finished());
  }
};

QTEST_MAIN(WindowDebugTest)
#include "window_debug_test.moc"
