// The whole window with its interpreter: typing with key events, what the
// screen model and a grab show, the blink, BREAK, Exit, paste, drop, key state,
// orientation and the single-instance hand-off.
#include <functional>

#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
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

// Event filter that counts the paint events sent to the object it is installed on. It declares no
// signals or slots, so it needs no Q_OBJECT.
struct PaintCounter : QObject {
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    // The comparison adds 1 for a paint event and 0 for any other.
    count += event->type() == QEvent::Paint;
    // False passes the event on, so the watched view still paints itself; true would swallow the
    // very repaints being counted.
    return false;
  }
};

} // namespace

// Each slot that needs a window starts its own, so no program, screen text or cursor position
// carries over from one test to the next. The fixed row numbers rely on this: a fresh screen has
// the banner in row 0 and OK in row 1, so the first typed line lands in row 2 and its output in
// row 3.
class WindowSessionTest : public QObject {
  Q_OBJECT
private slots:
  void startsWithBannerAndOk() {
    auto window = StartWindow();
    QVERIFY(window);
    const Screen& screen = window->GetSession().screen;
    QCOMPARE(RowText(screen, 0), QStringLiteral("VoroveZE Ver 0.01"));
    QCOMPARE(RowText(screen, 1), QStringLiteral("OK"));
    QCOMPARE(window->windowTitle(), QStringLiteral("voroveZE"));
    QCOMPARE(window->View()->size(), QSize(480, 536));
    QCOMPARE(window->focusWidget(), window->View()); // the keys go to the console
  }

  void typedProgramRunsAndShows() {
    auto window = StartWindow();
    QVERIFY(window);
    QVERIFY(Enter(*window, "print 1+2"));
    QVERIFY(Enter(*window, "10 fcolor 255,0,0:bcolor 0,0,255"));
    QVERIFY(Enter(*window, "20 print \"Hi\";"));
    QVERIFY(Enter(*window, "30 fcolor 0,0,0:bcolor 255,255,255:print"));
    QVERIFY(Enter(*window, "run"));
    const Screen& screen = window->GetSession().screen;
    QCOMPARE(RowText(screen, 2), QStringLiteral("print 1+2"));
    QCOMPARE(RowText(screen, 3), QStringLiteral("3"));
    const int hiRow = FindRow(screen, "Hi");
    QVERIFY2(hiRow > 0, qPrintable(ScreenText(screen)));
    const QImage grab = GrabView(*window);
    const QImage h = CellImage(*window, grab, 0, hiRow);
    // The corner pixel stands for the cell's background, which the glyph does not reach. The glyph
    // itself is looked for by counting its colour anywhere in the cell, so the test does not
    // depend on the exact shape the font gives it.
    QCOMPARE(h.pixel(0, 0) & 0xFFFFFF, QRgb(0x0000FF));  // the background of fcolor/bcolor
    QVERIFY(CountColour(h, 0xFF0000) > 0);               // the glyph in red
    const QImage plain = CellImage(*window, grab, 0, 3); // "3" in black on white
    QCOMPARE(plain.pixel(0, 0) & 0xFFFFFF, QRgb(0xFFFFFF));
    QVERIFY(CountColour(plain, 0x000000) > 0);
    QCOMPARE(grab.pixel(0, 0) & 0xFFFFFF, QRgb(0x808080)); // the gray band
  }

  void editingKeys() {
    auto window = StartWindow();
    QVERIFY(window);
    QTest::keyClicks(window->View(), "print 12");
    // Left onto the 2, Backspace deletes the 1 before it, and 3 is inserted there.
    QTest::keyClick(window->View(), Qt::Key_Left);
    QTest::keyClick(window->View(), Qt::Key_Backspace);
    QTest::keyClicks(window->View(), "3");
    // The cursor is still on the 2 here, not at the end of the text, yet Return hands in the whole
    // line: row 2 reads "print 32" and the result is 32.
    QTest::keyClick(window->View(), Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    const Screen& screen = window->GetSession().screen;
    QCOMPARE(RowText(screen, 2), QStringLiteral("print 32"));
    QCOMPARE(RowText(screen, 3), QStringLiteral("32"));
  }

  // Text committed by an input method is typed like keys; its composition is
  // placed on the cursor cell in the console font.
  void inputMethod() {
    auto window = StartWindow();
    QVERIFY(window);
    ConsoleView* view = window->View();
    QCOMPARE(view->inputMethodQuery(Qt::ImEnabled).toBool(), true);
    QCOMPARE(view->inputMethodQuery(Qt::ImCursorRectangle).toRect(), view->CursorCell());
    QCOMPARE(view->inputMethodQuery(Qt::ImFont).value<QFont>().family(), view->Font().font.family());
    // This event carries only composition text and no commit string. Nothing may be typed from it,
    // which is why the output looked for below is made of the committed text alone.
    QInputMethodEvent composing(QStringLiteral("ぷ"), {});
    QCoreApplication::sendEvent(view, &composing);
    QInputMethodEvent commit;
    // The typed row has a quote and a semicolon between あ and 7. Only the printed result has the
    // two side by side, so finding "あ7" shows that the line was run and not just echoed.
    commit.setCommitString(QStringLiteral("print \"あ\";7"));
    QCoreApplication::sendEvent(view, &commit);
    const Screen& screen = window->GetSession().screen;
    // sendEvent delivers the commit before it returns, so the rectangle can be compared at once.
    // It has to follow the cursor to the cell after the committed text, where the next composition
    // will be placed.
    QCOMPARE(view->inputMethodQuery(Qt::ImCursorRectangle).toRect(),
             view->Painter().CellRect(view->size(), screen.cursorColumn, screen.cursorRow));
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    QVERIFY2(FindRow(screen, QStringLiteral("あ7")) > 0, qPrintable(ScreenText(screen)));
  }

  void blinkInvertsTheCursorCellWhileInputIsRequested() {
    auto window = StartWindow();
    QVERIFY(window);
    Screen& screen = window->GetSession().screen;
    QVERIFY(window->BlinkTimerActive());
    QVERIFY(!screen.blinkOn);
    QVERIFY(QTest::qWaitFor([&] { return screen.blinkOn; }, 2000)); // the 500 ms timer
    const QImage on = GrabView(*window);
    const QImage cell = CellImage(*window, on, screen.blinkColumn, screen.blinkRow);
    QCOMPARE(cell.pixel(0, 0) & 0xFFFFFF, QRgb(0x000000)); // blank white cell shown black
    // blinkColumn and blinkRow still name the cursor cell in the hidden phase. The same cell is
    // therefore grabbed twice, black while blinkOn is set and white once it is cleared.
    QVERIFY(QTest::qWaitFor([&] { return !screen.blinkOn; }, 2000));
    QCOMPARE(CellImage(*window, GrabView(*window), screen.blinkColumn, screen.blinkRow).pixel(0, 0) & 0xFFFFFF,
             QRgb(0xFFFFFF));
    // While a program runs there is no request and no blink.
    QVERIFY(Enter(*window, "10 waitms 400"));
    // The line is sent without waiting for it to finish, because the two checks that follow must
    // be made while the 400 ms program is still running.
    TypeLine(*window, "run");
    QVERIFY(!window->BlinkTimerActive());
    QVERIFY(!screen.blinkOn);
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
  }

  // A key that moves the cursor shows it at its new cell at once and starts the
  // blink period afresh there, so the cursor never trails typing.
  void cursorShowsAtOnceWhereTypingMovesIt() {
    auto window = StartWindow();
    QVERIFY(window);
    const Screen& screen = window->GetSession().screen;
    // The two waits together catch the moment the cursor goes from shown to hidden. Waiting for
    // hidden alone would succeed at once, at an unknown point of the period, and the timer could
    // then show the cursor just as the key is pressed and pass for the key's doing.
    QVERIFY(QTest::qWaitFor([&] { return screen.blinkOn; }, 2000));
    QVERIFY(QTest::qWaitFor([&] { return !screen.blinkOn; }, 2000)); // in the hidden phase
    // The moves run in order on one window and build on each other: the letter takes the cursor
    // from column 0 to 1, Left takes it back to 0, and the committed "b" moves it to 1 again. Each
    // one therefore changes the column, as the loop demands.
    const struct {
      const char* name;
      std::function<void()> press;
    } moves[] = {
        {"typed letter", [&] { QTest::keyClicks(window->View(), "a"); }},
        {"cursor key", [&] { QTest::keyClick(window->View(), Qt::Key_Left); }},
        {"input method",
         [&] {
           QInputMethodEvent commit;
           commit.setCommitString(QStringLiteral("b"));
           QCoreApplication::sendEvent(window->View(), &commit);
         }},
    };
    for (const auto& move : moves) {
      const int column = screen.cursorColumn;
      move.press();
      QVERIFY2(screen.cursorColumn != column, move.name);
      QVERIFY2(screen.blinkOn && screen.blinkColumn == screen.cursorColumn && screen.blinkRow == screen.cursorRow,
               move.name);
      const QImage cell = CellImage(*window, GrabView(*window), screen.cursorColumn, screen.cursorRow);
      QVERIFY2((cell.pixel(0, 0) & 0xFFFFFF) == 0x000000, move.name); // the blank cell shown inverted
      // The shown phase lasts a whole period from the key on.
      QElapsedTimer shown;
      shown.start();
      // Besides timing the shown phase, this wait leaves the cursor hidden again, which is the
      // state the next move has to start from.
      QVERIFY(QTest::qWaitFor([&] { return !screen.blinkOn; }, 2000));
      // The period is 500 ms, but the clock starts only after the key press and the grab, so 400
      // leaves room for that delay. A period that was not restarted by the key could end much
      // sooner.
      QVERIFY2(shown.elapsed() >= 400, qPrintable(QString::number(shown.elapsed())));
    }
  }

  // During a line request a click puts the cursor on the cell clicked, as the
  // cursor keys would; a drag selects and leaves the cursor; while a program
  // runs a click changes nothing.
  void clickPutsTheCursorThere() {
    auto window = StartWindow();
    QVERIFY(window);
    ConsoleView* view = window->View();
    const Screen& screen = window->GetSession().screen;
    const auto centre = [&](int column, int row) {
      return view->Painter().CellRect(view->size(), column, row).center();
    };
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre(4, 0));
    QCOMPARE(screen.cursorColumn, 4);
    QCOMPARE(screen.cursorRow, 0);
    QVERIFY(screen.blinkOn && screen.blinkColumn == 4 && screen.blinkRow == 0);
    // Typed there, the character goes into that row, and Enter hands in its line.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre(2, 1));
    QTest::keyClicks(view, "?");
    // "OK" fills columns 0 and 1, so the character typed at the clicked column 2 comes right after
    // it and moves the cursor to column 3.
    QCOMPARE(RowText(screen, 1), QStringLiteral("OK?"));
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, centre(0, 0));
    QTest::mouseMove(view, centre(6, 0));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, centre(6, 0));
    QVERIFY(view->HasSelection());
    // Column 3 of row 1 is where typing "?" left the cursor. The drag ran along row 0 from column
    // 0 to 6 and must not have moved it to either end.
    QCOMPARE(screen.cursorColumn, 3);
    QCOMPARE(screen.cursorRow, 1);
    // Enter hands in the line the cursor is on, so the cursor has to leave the "OK?" row first;
    // otherwise the program line would be typed onto that text.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre(0, 10)); // a blank row
    // Once it has printed "go" the program loops without printing: the cursor stays.
    QVERIFY(Enter(*window, "10 print \"go\""));
    QVERIFY(Enter(*window, "20 goto 20"));
    TypeLine(*window, "run");
    QVERIFY(RunningPastPrint(*window, "go"));
    QVERIFY(!WaitingForLine(*window));
    // The interpreter thread is running now and shares these fields, so they are read through
    // LoadShared. The plain reads above were made while it was waiting for a line.
    const int column = Screen::LoadShared(screen.cursorColumn);
    const int row = Screen::LoadShared(screen.cursorRow);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, centre(7, 7));
    QCOMPARE(Screen::LoadShared(screen.cursorColumn), column);
    QCOMPARE(Screen::LoadShared(screen.cursorRow), row);
    // The loop never ends by itself; Break brings the interpreter back to a line request before
    // the test finishes.
    window->RunCommand(Command::Break);
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
  }

  void breakStopsARunningLoop() {
    auto window = StartWindow();
    QVERIFY(window);
    QVERIFY(Enter(*window, "10 print \"go\""));
    QVERIFY(Enter(*window, "20 goto 20"));
    TypeLine(*window, "run");
    QVERIFY(RunningPastPrint(*window, "go"));
    QVERIFY(!WaitingForLine(*window)); // the loop runs
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(window->BreakButton(), Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    // The 5000 ms above only bounds the wait. This is the real demand: Break must take effect
    // within a second, stretched by kSlowdown.
    QVERIFY2(timer.elapsed() < 1000 * kSlowdown, qPrintable(QString::number(timer.elapsed())));
    const Screen& screen = window->GetSession().screen;
    QVERIFY2(FindRow(screen, "Break in 20") > 0, qPrintable(ScreenText(screen)));
  }

  void breakAtThePromptChangesNothing() {
    auto window = StartWindow();
    QVERIFY(window);
    const QString before = ScreenText(window->GetSession().screen);
    window->RunCommand(Command::Break);
    // Gives an effect that arrives late time to reach the screen; comparing at once could miss it.
    QTest::qWait(200);
    QVERIFY(WaitingForLine(*window));
    QCOMPARE(ScreenText(window->GetSession().screen), before);
  }

  void ctrlCAtThePromptCancelsTheLine() {
    auto window = StartWindow();
    QVERIFY(window);
    QTest::keyClicks(window->View(), "print 5");
    QTest::keyClick(window->View(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    QTest::qWait(100);
    const Screen& screen = window->GetSession().screen;
    QCOMPARE(RowText(screen, 2), QStringLiteral("print 5")); // left as typed, nothing run
    // Row 3 is where a result would appear. Empty means that neither the 5 nor another message
    // followed the cancelled line.
    QCOMPARE(RowText(screen, 3), QString());
  }

  void waitkeyTakesTheFirstKeyDown() {
    auto window = StartWindow();
    QVERIFY(window);
    TypeLine(*window, "print waitkey");
    // The keys may be sent only once the request for a single key is active. A line request is of
    // another kind, so checking the kind keeps the test from going on too early.
    QVERIFY(QTest::qWaitFor(
        [&] {
          return window->GetSession().keyboard.ActiveKind() == InputKind::Key &&
                 window->GetSession().keyboard.InputActive();
        },
        5000));
    // Control going down is itself the first key, with code 17, so waitkey must return that and
    // not the code of the C that follows.
    QTest::keyPress(window->View(), Qt::Key_Control);
    QTest::keyClick(window->View(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyRelease(window->View(), Qt::Key_Control);
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    QVERIFY(FindRow(window->GetSession().screen, "17") > 0);
  }

  void keyStateFollowsPressAndReleaseAndFocus() {
    auto window = StartWindow();
    QVERIFY(window);
    const Screen& screen = window->GetSession().screen;
    QTest::keyPress(window->View(), Qt::Key_Shift);
    // key gives -1 for a key held down and 0 for one that is up. The digit printed after it marks
    // which query a row belongs to: "-11" is Shift held, "02" is Shift released, and "03" is F2
    // after the loss of focus.
    QVERIFY(Enter(*window, "print key(16);1"));
    QTest::keyRelease(window->View(), Qt::Key_Shift);
    QVERIFY(Enter(*window, "print key(16);2"));
    // F2 is pressed and never released. Only the focus-out event sent next can clear its state, as
    // happens when another window takes the focus and the release goes there.
    QTest::keyPress(window->View(), Qt::Key_F2);
    QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(window->View(), &focusOut);
    QVERIFY(Enter(*window, "print key(113);3"));
    QVERIFY2(FindRow(screen, "-11") > 0, qPrintable(ScreenText(screen)));
    QVERIFY2(FindRow(screen, "02") > 0, qPrintable(ScreenText(screen)));
    QVERIFY2(FindRow(screen, "03") > 0, qPrintable(ScreenText(screen)));
  }

  // Output from the interpreter thread is painted as it comes, in coalesced
  // repaints: nowhere near one per printed line.
  void outputOfAProgramIsShown() {
    auto window = StartWindow();
    QVERIFY(window);
    // Declared after the window, so it is destroyed first; Qt drops a destroyed filter from the
    // objects it was watching.
    PaintCounter paints;
    window->View()->installEventFilter(&paints);
    QVERIFY(Enter(*window, "for i=1 to 3000:print i:next", 20000));
    // The program may be done before a repaint has been delivered, so the first paint is waited
    // for before the count is judged.
    QVERIFY(QTest::qWaitFor([&] { return paints.count > 0; }, 2000));
    QVERIFY2(paints.count < 3000, qPrintable(QString::number(paints.count)));
    const Screen& screen = window->GetSession().screen;
    const int last = FindRow(screen, "3000");
    QVERIFY(last > 0);
    QVERIFY(CountColour(CellImage(*window, GrabView(*window), 0, last), 0x000000) > 0);
  }

  void pasteEntersLineByLine() {
    auto window = StartWindow();
    QVERIFY(window);
    QString text;
    for (int i = 1; i <= 30; ++i) text += QStringLiteral("%1 a=a+%2\r\n").arg(i * 10).arg(i);
    text += QStringLiteral("310 print a\nrun\n");
    window->Paste(text.toStdU16String());
    QVERIFY(QTest::qWaitFor([&] { return FindRow(window->GetSession().screen, "465") >= 0; }, 10000));
    // Pasted while a program runs: waits for the next line request.
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    QVERIFY(Enter(*window, "new"));
    // The statement keeps the interpreter busy for 300 ms, so the paste on the next line arrives
    // when no line is being requested.
    TypeLine(*window, "waitms 300");
    window->Paste(u"print 6*7\n");
    QVERIFY(QTest::qWaitFor([&] { return FindRow(window->GetSession().screen, "42") >= 0; }, 5000));
  }

  // A paste larger than the limit is refused whole with a message: nothing of
  // it is typed, and the console takes the next paste as before.
  void pasteOverTheLimitIsRefusedWhole() {
    auto window = StartWindow();
    QVERIFY(window);
    QSignalSpy refusals(window.get(), &MainWindow::CommandRefused);
    std::u16string text;
    while (text.size() <= kPasteLimit) text += u"print 1111+2222\n";
    // The text is built from 16-character lines and stops growing once past kPasteLimit, so it
    // exceeds the limit by 16 characters at most. The refusal is expected before Paste returns,
    // since the spy is read with no event processing in between.
    window->Paste(text);
    QCOMPARE(refusals.count(), 1);
    QVERIFY(refusals.first().first().toString().contains(QStringLiteral("Nothing was pasted")));
    auto* box = window->findChild<QMessageBox*>(QStringLiteral("refusal"));
    QVERIFY(box);
    box->close();
    // The wait is meant to run out: for 300 ms events are processed and 3333, the result of each
    // pasted line, must not appear.
    QVERIFY(!QTest::qWaitFor([&] { return FindRow(window->GetSession().screen, "3333") >= 0; }, 300));
    window->Paste(u"print 6*7\n");
    QVERIFY(QTest::qWaitFor([&] { return FindRow(window->GetSession().screen, "42") >= 0; }, 5000));
    QVERIFY(FindRow(window->GetSession().screen, "3333") < 0);
  }

  void dropLoadsTheFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath("drop.qm");
    {
      // The file lives in a block of its own so that it is closed, and its content written out,
      // before the window loads it.
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      const char16_t content[] =
          u"\xFEFF"
          u"10 print \"dropped\"\r\n";
      // The content is UTF-16 with a byte order mark. The 2 bytes left off are the terminating
      // null of the literal, which is not part of the program text.
      file.write(reinterpret_cast<const char*>(content), sizeof(content) - 2);
    }
    auto window = StartWindow();
    QVERIFY(window);
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // A source that offers only a move (after which it would remove the file) is refused.
    QDragEnterEvent moveOnly(QPoint(10, 10), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->View(), &moveOnly);
    QVERIFY(!moveOnly.isAccepted());
    // A file manager offers copy, move and link, and proposes the move: the window takes a copy.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(QPoint(10, 10), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->View(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(10, 10), offered, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window->View(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(drop.dropAction(), Qt::CopyAction);
    QVERIFY(QTest::qWaitFor([&] { return RowText(window->GetSession().screen, 0).startsWith("load"); }, 5000));
    // The load has to finish before run is typed, or there might be no program to run yet.
    QVERIFY(WaitForRow(*window, "OK"));
    QVERIFY(Enter(*window, "run"));
    QVERIFY2(FindRow(window->GetSession().screen, "dropped") >= 0, qPrintable(ScreenText(window->GetSession().screen)));
  }

  void orientTurnsTheWindow() {
    auto window = StartWindow();
    QVERIFY(window);
    QVERIFY(Enter(*window, "orient 1"));
    // The statement runs on the interpreter thread and the window follows later, so the new size
    // is waited for. Width and height simply change places.
    QVERIFY(QTest::qWaitFor([&] { return window->View()->size() == QSize(536, 480); }, 2000));
    QVERIFY(Enter(*window, "orient 0"));
    QVERIFY(QTest::qWaitFor([&] { return window->View()->size() == QSize(480, 536); }, 2000));
  }

  void exitWhileWaitingForInputClosesCleanly() {
    auto window = StartWindow();
    QVERIFY(window);
    QVERIFY(Enter(*window, "10 a=input"));
    TypeLine(*window, "run");
    // The program's input statement makes a line request just as the prompt does, so the same
    // check serves for both.
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    QElapsedTimer timer;
    timer.start();
    window->RunCommand(Command::Exit);
    QVERIFY(AnswerChangedQuestion(*window, QMessageBox::Discard)); // the typed program is discarded
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(window->GetSession().Finished()); // the interpreter thread has been joined
    QVERIFY(timer.elapsed() < 1000 * kSlowdown);
  }

  void exitWhileRunningClosesCleanly() {
    auto window = StartWindow();
    QVERIFY(window);
    QVERIFY(Enter(*window, "10 graph 5,64,64:pset 1,1:goto 10"));
    TypeLine(*window, "run");
    // This program prints nothing that could be waited for, so a fixed delay lets it get into its
    // drawing loop.
    QTest::qWait(200);
    window->RunCommand(Command::Exit);
    QVERIFY(AnswerChangedQuestion(*window, QMessageBox::Discard));
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(window->GetSession().Finished());
    window.reset(); // posted messages left in the queue find nobody
    QCoreApplication::processEvents();
  }

  void exitStatementClosesTheWindow() {
    auto window = StartWindow();
    QVERIFY(window);
    // No program line was entered in this window, so no question about discarding changes has to
    // be answered, unlike in the two tests before.
    TypeLine(*window, "exit");
    QVERIFY(QTest::qWaitFor([&] { return !window->isVisible(); }, 5000));
    QVERIFY(window->GetSession().Finished());
  }

  void secondStartHandsOffToTheFirst() {
    // The process id keeps test runs going on at the same time from reaching each other's
    // instance.
    const QString name = QStringLiteral("voroveze-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    QVERIFY(first.Listen());
    QSignalSpy activations(&first, &SingleInstance::ActivationRequested);
    bool answered = false;
    // The second start needs a thread of its own: it waits up to 3000 ms for an answer, while the
    // first instance is served by this thread's event loop inside activations.wait. Done in one
    // thread, the two would block each other. The join comes before answered is read, so the plain
    // bool is not shared at that moment.
    std::thread second([&] {
      SingleInstance later(name);
      answered = later.NotifyRunning(std::nullopt, 3000);
    });
    QVERIFY(activations.wait(5000));
    second.join();
    QVERIFY(answered);
    // Nobody listens under this name, so the call must report false; a real first start depends on
    // that to go on and open its window.
    SingleInstance lonely(name + QStringLiteral("-none"));
    QVERIFY(!lonely.NotifyRunning(std::nullopt, 200));
  }
};

// Creates the application object and runs the private slots in the order they are declared; a
// failed check ends its own slot and the next one still runs.
QTEST_MAIN(WindowSessionTest)
#include "window_session_test.moc"
