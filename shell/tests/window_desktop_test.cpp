// What a desktop user expects beyond the handheld: the extra keys, the file name
// in the title, Save As adding .qm, a question before a changed program is
// discarded, zoom by whole factors, and copying console text out.
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "window_fixture.h"

using namespace vz;
using namespace vz::shell;
using namespace vz::shell::testing;

namespace {

// The view's picture scaled down by taking one pixel of every k x k block.
QImage EveryKthPixel(const QImage& image, QPoint origin, QSize size, int k) {
  QImage out(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    for (int x = 0; x < size.width(); ++x) out.setPixel(x, y, image.pixel(origin.x() + x * k, origin.y() + y * k));
  }
  return out;
}

} // namespace

class WindowDesktopTest : public QObject {
  Q_OBJECT
private slots:
  void pauseAndCtrlBreakStopARunningProgram_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("pause") << int(Qt::Key_Pause) << int(Qt::NoModifier);
    QTest::newRow("ctrl+break") << int(Qt::Key_Pause) << int(Qt::ControlModifier);
  }

  void pauseAndCtrlBreakStopARunningProgram() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    auto window = StartWindow();
    QVERIFY(window);
    QVERIFY(Enter(*window, "10 goto 10"));
    TypeLine(*window, "run");
    QTest::qWait(100);
    QVERIFY(!WaitingForLine(*window));
    QTest::keyClick(window->View(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    QVERIFY(FindRow(window->GetSession().screen, "Break in 10") > 0);
    window->CloseWithoutAsking();
  }

  void f10OpensTheMenu() {
    auto window = StartWindow();
    QVERIFY(window);
    bool shown = false;
    QTimer::singleShot(50, [&] {
      shown = window->Menu()->isVisible();
      window->Menu()->close();
    });
    QTest::keyClick(window->View(), Qt::Key_F10);
    QTRY_VERIFY(shown);
    QVERIFY(WaitingForLine(*window));
  }

  // Delete, Home and End edit the line under the cursor; Ctrl+J and Ctrl+Enter
  // enter it, as Enter does.
  void editingKeysOfADesktopKeyboard() {
    auto window = StartWindow();
    QVERIFY(window);
    ConsoleView* view = window->View();
    QTest::keyClicks(view, "print 123");
    QTest::keyClick(view, Qt::Key_Home);
    QTest::keyClick(view, Qt::Key_Delete); // the p
    QTest::keyClicks(view, "?");
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClicks(view, "4");
    QTest::keyClick(view, Qt::Key_J, Qt::ControlModifier);
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    const Screen& screen = window->GetSession().screen;
    QCOMPARE(RowText(screen, 2), QStringLiteral("?rint 1234"));
    QCOMPARE(RowText(screen, 3), QStringLiteral("Syntax Error in 0"));
    QTest::keyClicks(view, "print 5");
    QTest::keyClick(view, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(WaitForRow(*window, "5", 4));
  }

  // The title names the file last loaded or saved; Save As gives a name
  // without extension the .qm of program files; Exit asks before it discards a
  // program changed since, and not after a save.
  void titleSaveAsAndTheQuestionBeforeDiscarding() {
    QTemporaryDir dir;
    auto window = StartWindow();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("voroveZE"));
    QVERIFY(Enter(*window, "10 print 1"));
    QVERIFY(window->ProgramChanged());
    QCOMPARE(window->windowTitle(), QStringLiteral("*voroveZE"));

    // Exit, then Cancel: the window stays, with its program.
    window->RunCommand(Command::Exit);
    QVERIFY(AnswerChangedQuestion(*window, QMessageBox::Cancel));
    QTest::qWait(100);
    QVERIFY(window->isVisible());
    QVERIFY(!window->GetSession().Finished());

    ChooseInNextFileDialog(dir.filePath("first"));
    window->RunCommand(Command::SaveAs);
    const QString saved = dir.filePath("first.qm");
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(saved) && WaitingForLine(*window); }, 10000 * kSlowdown));
    QVERIFY(!QFile::exists(dir.filePath("first")));
    QCOMPARE(window->windowTitle(), QStringLiteral("first.qm - voroveZE"));
    QVERIFY(!window->ProgramChanged());

    // Changed again, then saved under the same name: nothing to ask.
    QVERIFY(Enter(*window, "20 print 2"));
    QVERIFY(window->ProgramChanged());
    QCOMPARE(window->windowTitle(), QStringLiteral("*first.qm - voroveZE"));
    window->RunCommand(Command::Save);
    QVERIFY(QTest::qWaitFor([&] { return !window->ProgramChanged(); }, 5000));
    window->RunCommand(Command::Exit);
    QVERIFY(!window->isVisible());
  }

  void closingAChangedProgramAsksAndDiscardCloses() {
    auto window = StartWindow();
    QVERIFY(window);
    QVERIFY(Enter(*window, "10 print 1"));
    window->close(); // the window's close button
    QVERIFY(AnswerChangedQuestion(*window, QMessageBox::Discard));
    QTRY_VERIFY(!window->isVisible());
    QVERIFY(window->GetSession().Finished());
  }

  // Ctrl+Plus enlarges the whole picture by whole factors: at factor 2 every
  // pixel of the factor-1 picture is a 2 x 2 block (bands, colours, the plane);
  // Ctrl+0 gives back the factor-1 picture pixel for pixel.
  void zoomByWholeFactors() {
    auto window = StartWindow();
    QVERIFY(window);
    ConsoleView* view = window->View();
    QVERIFY(Enter(*window, "graph 4,8,8:fcolor 255,0,0:pset 3,2:fcolor 0,0,255:pset 7,7:fcolor 0,0,0"));
    QVERIFY(Enter(*window, "bcolor 0,128,0:print \"   \";:bcolor 255,255,255"));
    QCOMPARE(view->Zoom(), 1);
    const QImage one = GrabView(*window);
    QCOMPARE(one.size(), QSize(480, 536));

    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(view->Zoom(), 2);
    // The text area twice over, or the handheld's client where that is larger.
    const QSize text = view->Painter().TextSize();
    QTRY_COMPARE(view->size(), QSize(480, 536).expandedTo(text * 2));
    const QImage two = GrabView(*window);
    // The factor-1 layout of a 240 x 320 client, enlarged: compare the text area
    // and the plane block by block with the same cells at factor 1.
    const QRect areaOne = view->Painter().RowsRect(QSize(480, 536), 0, 19);
    const QRect areaTwo = view->Painter().RowsRect(view->size(), 0, 19);
    QCOMPARE(areaTwo.size(), areaOne.size() * 2);
    const QImage blocks = EveryKthPixel(two, areaTwo.topLeft(), areaOne.size(), 2);
    const QImage plain = one.copy(areaOne);
    // Text is drawn at the finer resolution, so glyph cells differ in detail;
    // backgrounds, bands and the plane's pixels are exact.
    const int cw = view->Font().cellWidth;
    const int ch = view->Font().cellHeight;
    for (const QPoint probe :
         {QPoint(1, 1), QPoint(cw * 3 + 1, ch * 4 + 1), QPoint(text.width() - 1, text.height() - 1),
          QPoint(0, ch * 4 - 1), QPoint(text.width() / 2, 10), QPoint(cw + 2, ch * 4 + 6)}) {
      QCOMPARE(blocks.pixel(probe) & 0xFFFFFF, plain.pixel(probe) & 0xFFFFFF);
    }
    int plane = 0;
    for (int y = 0; y < ch * 4; ++y) {
      for (int x = 0; x < text.width(); ++x) plane += (blocks.pixel(x, y) & 0xFFFFFF) == (plain.pixel(x, y) & 0xFFFFFF);
    }
    QCOMPARE(plane, text.width() * ch * 4); // the plane's rows, every block
    QCOMPARE(CountColour(two, 0xFF0000), CountColour(one, 0xFF0000) * 4);

    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QTRY_COMPARE(view->Zoom(), 1);
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(view->Zoom(), 2);
    QTest::keyClick(view, Qt::Key_0, Qt::ControlModifier);
    QTRY_COMPARE(view->size(), QSize(480, 536));
    QCOMPARE(view->Zoom(), 1);
    QCOMPARE(GrabView(*window), one); // pixel for pixel
  }

  // A window made larger (maximised) shows the largest whole factor that fits.
  void largerWindowTakesTheLargestFactorThatFits() {
    auto window = StartWindow();
    QVERIFY(window);
    ConsoleView* view = window->View();
    const QSize around = window->size() - view->size();
    const QSize text = view->Painter().TextSize();
    const QSize larger = text * 3 + QSize(text.width() - 1, 5); // not quite 4 times wide
    window->resize(larger + around);
    QTRY_COMPARE(view->size(), larger);
    QCOMPARE(view->Zoom(), 3);
    const QRect cell = view->Painter().CellRect(view->size(), 0, 0);
    QCOMPARE(cell.size(), QSize(view->Font().cellWidth * 3, view->Font().cellHeight * 3));
    // The cursor cell for the input method follows the zoom.
    QCOMPARE(view->CursorCell().size(), cell.size());
  }

  // A drag selects the cells it passes over; Ctrl+Shift+C copies them as text,
  // rows of one line joined, the end of a line a line end (the console's own
  // characters, not the full-width forms it shows).
  void selectionAndCopy() {
    auto window = StartWindow();
    QVERIFY(window);
    ConsoleView* view = window->View();
    const Screen& screen = window->GetSession().screen;
    QVERIFY(Enter(*window, "print \"abcdefghijklmnopqrstuvwxyz\":print 12"));
    const int row = FindRow(screen, "abcdefghijklmnopqrst");
    QVERIFY(row > 0);
    const QPoint from = view->Painter().CellRect(view->size(), 2, row).center();
    const QPoint to = view->Painter().CellRect(view->size(), 5, row + 2).center();
    QSignalSpy selected(view, &ConsoleView::TextSelected);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    QVERIFY2(RowText(screen, row + 2) == "12", qPrintable(ScreenText(screen)));
    QCOMPARE(view->SelectedText(), QStringLiteral("cdefghijklmnopqrstuvwxyz\n12"));
    QCOMPARE(selected.count(), 1);
    // The selected cells are shown inverted: white on black.
    const QImage grab = GrabView(*window);
    QCOMPARE(CellImage(*window, grab, 0, row + 1).pixel(0, 0) & 0xFFFFFF, QRgb(0x000000));
    QCOMPARE(CellImage(*window, grab, 1, row).pixel(0, 0) & 0xFFFFFF, QRgb(0xFFFFFF));

    QGuiApplication::clipboard()->clear();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("cdefghijklmnopqrstuvwxyz\n12"));
    // The key was the window's: no cancel code reached the console.
    QVERIFY(WaitingForLine(*window));
    QCOMPARE(RowText(screen, row + 3), QString());

    // A click without a drag clears the selection.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, from);
    QVERIFY(!view->HasSelection());
  }
};

QTEST_MAIN(WindowDesktopTest)
#include "window_desktop_test.moc"
