// What a desktop user expects beyond the handheld: the extra keys, the file name
// in the title, Save As adding .qm, a question before a changed program is
// discarded, zoom by whole factors, and copying console text out.
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "shell/window_memory.h"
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
  // Pause and Ctrl+Break as keyboards send them (X11 gives Ctrl+Break no key of
  // Qt's, only the Break keysym), and Ctrl+C while no request is pending.
  void breakKeysStopARunningProgram_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<uint>("nativeKey");
    QTest::newRow("pause") << int(Qt::Key_Pause) << int(Qt::NoModifier) << 0u;
    QTest::newRow("ctrl+pause") << int(Qt::Key_Pause) << int(Qt::ControlModifier) << 0u;
    QTest::newRow("ctrl+break on x11") << 0 << int(Qt::ControlModifier) << uint(kBreakKeysym);
    QTest::newRow("ctrl+c") << int(Qt::Key_C) << int(Qt::ControlModifier) << 0u;
  }

  void breakKeysStopARunningProgram() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(uint, nativeKey);
    auto window = StartWindow();
    QVERIFY(window);
    QVERIFY(Enter(*window, "10 print \"go\""));
    QVERIFY(Enter(*window, "20 goto 20"));
    TypeLine(*window, "run");
    QVERIFY(RunningPastPrint(*window, "go"));
    QVERIFY(!WaitingForLine(*window));
    const QString text = key == Qt::Key_C ? QString(QChar(3)) : QString();
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), 0, nativeKey, 0, text);
    QCoreApplication::sendEvent(window->View(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), 0, nativeKey, 0, text);
    QCoreApplication::sendEvent(window->View(), &release);
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    QVERIFY(FindRow(window->GetSession().screen, "Break in 20") > 0);
    window->CloseWithoutAsking();
  }

  // At a request Ctrl+C stays the cancel code: `input` answers 0 and the
  // program goes on; Ctrl+Shift+C is copy, nothing else.
  void ctrlCAtARequestIsTheCancelCode() {
    auto window = StartWindow();
    QVERIFY(window);
    QVERIFY(Enter(*window, "10 a=input:print a+5:print waitchar"));
    TypeLine(*window, "run");
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    QTest::keyClick(window->View(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(window->View(), Qt::Key_C, Qt::ControlModifier);
    const Keyboard& keyboard = window->GetSession().keyboard;
    QVERIFY(QTest::qWaitFor([&] { return keyboard.InputActive() && keyboard.ActiveKind() == InputKind::Char; }, 5000));
    QTest::keyClick(window->View(), Qt::Key_C, Qt::ControlModifier);
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    const Screen& screen = window->GetSession().screen;
    QVERIFY2(FindRow(screen, "? 5") > 0, qPrintable(ScreenText(screen)));
    QVERIFY2(FindRow(screen, "3") > 0, qPrintable(ScreenText(screen)));
    QCOMPARE(FindRow(screen, "Break in 10"), -1);
    window->CloseWithoutAsking();
  }

  // At a line request Esc and Ctrl+Z type nothing; waitchar gets their codes.
  void escapeAndCtrlZTypeNothingIntoALine() {
    auto window = StartWindow();
    QVERIFY(window);
    ConsoleView* view = window->View();
    QTest::keyClicks(view, "print 1");
    QTest::keyClick(view, Qt::Key_Escape);
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClicks(view, "2");
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(WaitForRow(*window, "12"));
    const Screen& screen = window->GetSession().screen;
    QCOMPARE(RowText(screen, 2), QStringLiteral("print 12"));
    TypeLine(*window, "print waitchar;waitchar");
    const Keyboard& keyboard = window->GetSession().keyboard;
    const auto waitingForChar = [&] { return keyboard.InputActive() && keyboard.ActiveKind() == InputKind::Char; };
    QVERIFY(QTest::qWaitFor(waitingForChar, 5000));
    QTest::keyClick(view, Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor(waitingForChar, 5000));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY2(WaitForRow(*window, "2726"), qPrintable(ScreenText(screen)));
  }

  // Ctrl+N, Ctrl+O and Ctrl+S are the menu's New, Open and Save, shown beside
  // the entries; a program waiting in waitchar gets Ctrl+S as its code.
  void ctrlNOSAreNewOpenAndSave() {
    auto window = StartWindow();
    QVERIFY(window);
    const QMenu* file = nullptr;
    for (const QAction* action : window->Menu()->actions()) {
      if (action->menu() != nullptr) file = action->menu();
    }
    QVERIFY(file);
    QStringList keys;
    for (const QAction* action : file->actions()) keys << action->shortcut().toString();
    QCOMPARE(keys, (QStringList{"Ctrl+N", "Ctrl+O", "Ctrl+S", "", ""}));

    ConsoleView* view = window->View();
    const Screen& screen = window->GetSession().screen;
    QTest::keyClick(view, Qt::Key_N, Qt::ControlModifier);
    QVERIFY2(WaitForRow(*window, "OK", 2), qPrintable(ScreenText(screen)));
    QCOMPARE(RowText(screen, 2), QStringLiteral("new"));
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier); // no file named yet
    QVERIFY2(WaitForRow(*window, "Parameter Error in 0"), qPrintable(ScreenText(screen)));
    QCOMPARE(RowText(screen, 0), QStringLiteral("save"));
    bool opened = false;
    AnswerNextDialog<QFileDialog>([&](QFileDialog* dialog) {
      opened = dialog->acceptMode() == QFileDialog::AcceptOpen;
      dialog->reject();
    });
    QTest::keyClick(view, Qt::Key_O, Qt::ControlModifier);
    QVERIFY(opened);
    TypeLine(*window, "print waitchar");
    const Keyboard& keyboard = window->GetSession().keyboard;
    QVERIFY(QTest::qWaitFor([&] { return keyboard.InputActive() && keyboard.ActiveKind() == InputKind::Char; }, 5000));
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    QVERIFY2(WaitForRow(*window, "19"), qPrintable(ScreenText(screen)));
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
  // The settings file is outside input: only values in range are taken.
  void windowMemoryTakesOnlyValuesInRange() {
    QTemporaryDir dir;
    const QString file = dir.filePath("window.ini");
    const struct {
      const char* name;
      QByteArray text;
    } broken[] = {
        {"words", "[window]\nposition=abc\nclient=def\nzoom=ghi\n"},
        {"zoom out of range", "[window]\nposition=@Point(10 10)\nclient=@Size(480 536)\nzoom=99\n"},
        {"no size", "[window]\nposition=@Point(10 10)\nclient=@Size(0 536)\nzoom=1\n"},
        {"huge size", "[window]\nposition=@Point(10 10)\nclient=@Size(480 99999999)\nzoom=1\n"},
        {"binary", QByteArray("[window]\nposition=\x01\x02\xff\nzoom=\x00\n", 30)},
    };
    for (const auto& c : broken) {
      QFile::remove(file);
      {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(c.text);
      }
      QVERIFY2(!WindowMemory(file).LoadPlacement(), c.name);
    }
    QFile::remove(file);
    WindowMemory memory(file);
    memory.SavePlacement({QPoint(12, 34), QSize(500, 600), 2});
    const auto placement = WindowMemory(file).LoadPlacement();
    QVERIFY(placement);
    QCOMPARE(placement->position, QPoint(12, 34));
    QCOMPARE(placement->client, QSize(500, 600));
    QCOMPARE(placement->zoom, 2);
    // Recent files: the latest first, each once, at most eight, absolute.
    for (int i = 0; i < 10; ++i) memory.NoteFile(dir.filePath(QStringLiteral("f%1.qm").arg(i)));
    memory.NoteFile(dir.filePath("f5.qm"));
    QStringList files = WindowMemory(file).RecentFiles();
    QCOMPARE(files.size(), WindowMemory::kMaxRecentFiles);
    QCOMPARE(files.first(), dir.filePath("f5.qm"));
    QCOMPARE(files.at(1), dir.filePath("f9.qm"));
    QCOMPARE(files.count(dir.filePath("f5.qm")), 1);
    QVERIFY(!files.contains(dir.filePath("f1.qm")));
    QSettings raw(file, QSettings::IniFormat);
    raw.setValue("files/recent", QStringList{"relative.qm", "/a.qm", "/a.qm"});
    raw.sync();
    QCOMPARE(WindowMemory(file).RecentFiles(), QStringList{"/a.qm"});
  }

  // A window closed at zoom 2 in some place comes back there at zoom 2, and
  // offers the file last saved under Open Recent, which loads it.
  void placementZoomAndRecentFilesAreRemembered() {
    QTemporaryDir dir;
    const QString settings = dir.filePath("window.ini");
    const QString program = dir.filePath("kept.qm");
    {
      WindowMemory memory(settings);
      MainWindow window;
      window.Remember(memory);
      QVERIFY(!window.RecentMenu()->menuAction()->isVisible()); // nothing to offer yet
      window.show();
      window.Start();
      QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(window); }, 5000));
      window.SetZoom(2);
      QTRY_COMPARE(window.View()->Zoom(), 2);
      window.move(40, 30);
      QTRY_COMPARE(window.pos(), QPoint(40, 30));
      QVERIFY(Enter(window, QStringLiteral("10 print \"kept\"")));
      QVERIFY(Enter(window, QStringLiteral("save \"%1\"").arg(program)));
      QVERIFY(QTest::qWaitFor([&] { return QFile::exists(program); }, 5000));
      QVERIFY(Enter(window, "print 1")); // a request after the save notes the file
      QVERIFY(window.RecentMenu()->menuAction()->isVisible());
      window.CloseWithoutAsking();
    }
    WindowMemory memory(settings);
    MainWindow window;
    window.Remember(memory);
    window.show();
    window.Start();
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(window); }, 5000));
    QCOMPARE(window.View()->Zoom(), 2);
    QCOMPARE(window.pos(), QPoint(40, 30));
    const QList<QAction*> recent = window.RecentMenu()->actions();
    QCOMPARE(recent.size(), 1);
    QCOMPARE(recent.first()->text(), QDir::toNativeSeparators(program));
    recent.first()->trigger();
    QVERIFY(QTest::qWaitFor([&] { return RowText(window.GetSession().screen, 0).startsWith("load"); }, 5000));
    QVERIFY(WaitForRow(window, "OK"));
    QVERIFY(Enter(window, "run"));
    QVERIFY(FindRow(window.GetSession().screen, "kept") >= 0);
    window.CloseWithoutAsking();
  }

  // The window is never made smaller than a quarter of the handheld's client
  // with the soft keys below it.
  void windowHasAMinimumSize() {
    auto window = StartWindow();
    QVERIFY(window);
    window->resize(10, 10);
    QTest::qWait(50);
    QVERIFY(window->View()->width() >= kClientWidth / 4);
    QVERIFY(window->View()->height() >= kClientHeight / 4);
    QVERIFY(window->BreakButton()->isVisible() && window->BreakButton()->height() > 0);
  }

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
