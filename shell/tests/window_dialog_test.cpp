// The soft keys, the MENU popup, the file dialogs, the About dialog, and the
// screenshot command of the window program.
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "shell/about_dialog.h"
#include "window_fixture.h"

using namespace vz;
using namespace vz::shell;
using namespace vz::shell::testing;

namespace {

// Lists texts in the menu's own order and includes hidden actions, so a caller sees an entry such
// as Open Recent even while it is not shown and has to test its visibility separately.
QStringList ActionTexts(const QMenu* menu) {
  QStringList texts;
  for (const QAction* action : menu->actions()) texts << action->text();
  return texts;
}

// The text must match in full, dots included. Null means either that no action has this text or
// that the matching one opens no submenu, so a caller checks the result before using it.
QMenu* SubMenu(const QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions()) {
    if (action->text() == text) return action->menu();
  }
  return nullptr;
}

// Writes the listing as raw UTF-16 units in the byte order of the host. The file is closed when
// `file` goes out of scope, so another reader can open it as soon as this returns true. A failed
// write gives -1 and so false.
bool WriteProgram(const QString& path, const char16_t* listing) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // The byte order mark is one unit in front of the text, and the size counts units, hence the
  // doubling for bytes: the 19 characters of `10 print "opened"` with its line end make 20 units,
  // or 40 bytes.
  const std::u16string content = std::u16string(u"\xFEFF") + listing;
  return file.write(reinterpret_cast<const char*>(content.data()), static_cast<qint64>(content.size() * 2)) > 0;
}

} // namespace

// Qt Test runs the private slots as separate tests, and a slot whose name ends in _data supplies
// the rows for its namesake. Tests of the widgets build their own window or dialog in this
// process; those of the command line start the built program as a child and judge its exit code,
// output and files.
class WindowDialogTest : public QObject {
  Q_OBJECT
private slots:
  void softKeysAndMenuInOrder() {
    MainWindow window;
    QCOMPARE(window.BreakButton()->text(), QStringLiteral("BREAK"));
    QCOMPARE(window.MenuButton()->text(), QStringLiteral("MENU"));
    QCOMPARE(window.MenuButton()->menu(), window.Menu());
    QCOMPARE(ActionTexts(window.Menu()), (QStringList{"About...", "File", "Run...", "Debug", "Exit"}));
    const QMenu* file = SubMenu(window.Menu(), "File");
    QVERIFY(file);
    // The files used last follow, shown only when there are some.
    QCOMPARE(ActionTexts(file), (QStringList{"New", "Open", "Save", "Save As...", "Open Recent"}));
    QVERIFY(!file->actions().last()->isVisible());
    // The bar lies below the console, which keeps the handheld's client size.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.View()->size(), QSize(480, 536));
    QVERIFY(window.BreakButton()->mapTo(&window, QPoint(0, 0)).y() >= 536);
    // Resized, the console keeps its text area in the middle of the view.
    window.resize(800, 700);
    // The new size reaches the view through the window's layout, so the test polls for it instead
    // of reading a size that may still be the old one.
    QVERIFY(QTest::qWaitFor([&] { return window.View()->width() == 800; }, 2000));
    const QSize client = window.View()->size();
    const Rect area = window.View()->Painter().TextArea(client);
    // With equal margins the left and right edges add up to the view's width, here 800. Taking off
    // the remainder allows for the pixel that halving an odd width loses: 801 would also expect
    // 800.
    QCOMPARE(area.left + area.right, client.width() - client.width() % 2);
    const QImage grab = GrabView(window);
    // The mask drops the alpha byte. The two pixels straddle the left edge of the text area, grey
    // just outside and white just inside, so an area drawn one pixel off fails.
    QCOMPARE(grab.pixel(area.left - 1, area.top) & 0xFFFFFF, QRgb(0x808080));
    QCOMPARE(grab.pixel(area.left, area.top) & 0xFFFFFF, QRgb(0xFFFFFF));
  }

  void aboutLaysOutTallOrWide() {
    AboutDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("バージョン情報 voroveZE"));
    QCOMPARE(dialog.VersionLabel()->text(), QStringLiteral("voroveZE Version 1.0"));
    QVERIFY(!dialog.NoticeLabel()->text().isEmpty());
    QVERIFY(!dialog.IconLabel()->pixmap().isNull());
    dialog.show();
    struct Case {
      QSize size;
      AboutDialog::Layout layout;
    };
    // A square counts as wide. The order goes from tall to wide and back again, so the same open
    // dialog has to rearrange itself in both directions.
    const Case cases[] = {{{300, 420}, AboutDialog::Layout::Tall},
                          {{420, 300}, AboutDialog::Layout::Wide},
                          {{350, 350}, AboutDialog::Layout::Wide},
                          {{240, 320}, AboutDialog::Layout::Tall}};
    for (const Case& c : cases) {
      dialog.resize(c.size);
      QCOMPARE(dialog.CurrentLayout(), c.layout);
      const QRect icon = dialog.IconLabel()->geometry();
      const QRect version = dialog.VersionLabel()->geometry();
      const QRect notice = dialog.NoticeLabel()->geometry();
      if (c.layout == AboutDialog::Layout::Tall) {
        // QRect's bottom() and right() are the last pixel inside the rectangle, so a strict
        // comparison is enough to rule out an overlap.
        QVERIFY(version.top() > icon.bottom()); // the texts under the icon
        QCOMPARE(version.left(), icon.left());
      } else {
        QVERIFY(version.left() > icon.right()); // the texts beside the icon
        QCOMPARE(version.top(), icon.top());
      }
      QVERIFY(notice.top() > version.top());
      QCOMPARE(notice.left(), version.left());
      QVERIFY(dialog.rect().contains(dialog.OkButton()->geometry()));
    }
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
  }

  void ctrlAOpensAboutAndCtrlQExits() {
    auto window = StartWindow();
    QVERIFY(window);
    QTest::keyClicks(window->View(), "pri");
    bool seen = false;
    // The answer is set up before the key press because the dialog is modal: the key click returns
    // only after it has closed, and by then the timer must already have pressed OK. That is also
    // why `seen` can be tested straight after the click.
    AnswerNextDialog<AboutDialog>([&](AboutDialog* dialog) {
      seen = true;
      dialog->OkButton()->click();
    });
    QTest::keyClick(window->View(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(seen);
    // Completes the word begun before the dialog opened. The row reads `print 4` only if the
    // half-typed line survived and the shortcut added nothing to it.
    QTest::keyClicks(window->View(), "nt 4");
    QTest::keyClick(window->View(), Qt::Key_Return);
    QVERIFY(QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000));
    const Screen& screen = window->GetSession().screen;
    QCOMPARE(RowText(screen, 2), QStringLiteral("print 4")); // no A typed
    QCOMPARE(RowText(screen, 3), QStringLiteral("4"));
    // Ctrl+Q is Exit: no program was typed, so nothing is asked.
    QTest::keyClick(window->View(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!window->isVisible());
    QVERIFY(window->GetSession().Finished());
  }

  void openThroughTheDialogTypesTheLoadLine() {
    QTemporaryDir dir;
    const QString path = dir.filePath("hello.QM");
    QVERIFY(WriteProgram(path, u"10 print \"opened\"\r\n"));
    auto window = StartWindow();
    QVERIFY(window);
    QString filter;
    QString title;
    // Both modes start at values the test does not expect, so a dialog that was never inspected
    // cannot pass the comparisons below.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode accept = QFileDialog::AcceptSave;
    ChooseInNextFileDialog(path, [&](QFileDialog* dialog) {
      filter = dialog->selectedNameFilter();
      title = dialog->windowTitle();
      mode = dialog->fileMode();
      accept = dialog->acceptMode();
    });
    window->RunCommand(Command::Open);
    QCOMPARE(title, QStringLiteral("Open"));
    QCOMPARE(filter, QStringLiteral("Quelmo (*.QM *.qm)"));
    QCOMPARE(mode, QFileDialog::ExistingFile);
    QCOMPARE(accept, QFileDialog::AcceptOpen);
    // Sees the load line at the top first, since an OK left on the screen from before the load
    // could otherwise satisfy the next wait too early.
    QVERIFY(QTest::qWaitFor([&] { return RowText(window->GetSession().screen, 0).startsWith("load"); }, 5000));
    QVERIFY(WaitForRow(*window, "OK"));
    QVERIFY(Enter(*window, "run"));
    const Screen& screen = window->GetSession().screen;
    // The form feed cleared the console before the command was typed.
    const QString typed = QStringLiteral("load \"%1\"").arg(path);
    // A long path wraps, so the first three rows are joined, and the expected text is cut to what
    // three rows can hold: 120 characters if a row had 40.
    QCOMPARE(RowText(screen, 0) + RowText(screen, 1) + RowText(screen, 2), typed.left(screen.columns * 3).trimmed());
    QVERIFY2(FindRow(screen, "opened") > 0, qPrintable(ScreenText(screen)));
  }

  void cancelledDialogInjectsNothing() {
    auto window = StartWindow();
    QVERIFY(window);
    const QString before = ScreenText(window->GetSession().screen);
    QString title;
    QString acceptLabel;
    AnswerNextDialog<QFileDialog>([&](QFileDialog* dialog) {
      title = dialog->windowTitle();
      acceptLabel = dialog->labelText(QFileDialog::Accept);
      dialog->reject();
    });
    window->RunCommand(Command::RunFile);
    QCOMPARE(title, QStringLiteral("Run")); // the dialog of Run... is not called Open
    QCOMPARE(acceptLabel, QStringLiteral("&Run"));
    // Keeps the event loop running for a while, so that a line typed by mistake would have time to
    // appear; compared at once, the screen would look unchanged either way.
    QTest::qWait(100);
    QVERIFY(WaitingForLine(*window));
    QCOMPARE(ScreenText(window->GetSession().screen), before);
  }

  void saveAsAsksBeforeOverwriting() {
    QTemporaryDir dir;
    const QString path = dir.filePath("saved.qm");
    auto window = StartWindow();
    QVERIFY(window);
    QVERIFY(Enter(*window, "10 print 1"));
    QString filter;
    bool confirms = false;
    // Starts at the opposite of the expected mode, so the check fails if the dialog was never
    // inspected.
    QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
    ChooseInNextFileDialog(path, [&](QFileDialog* dialog) {
      filter = dialog->selectedNameFilter();
      // The option is stated in the negative: unset means the dialog asks before it replaces a
      // file. Only the setting is checked, as `path` does not exist yet and no question comes up.
      confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
      accept = dialog->acceptMode();
    });
    window->RunCommand(Command::SaveAs);
    QCOMPARE(accept, QFileDialog::AcceptSave);
    QVERIFY(confirms);
    QCOMPARE(filter, QStringLiteral("Quelmo (*.QM *.qm)"));
    // The file may exist before all of it is written, so the test also waits until the interpreter
    // asks for its next line.
    QVERIFY(QTest::qWaitFor([&] { return QFile::exists(path) && WaitingForLine(*window); }, 5000));
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(
        saved.readAll().startsWith("\xFF\xFE"
                                   "1\0"
                                   "0\0"));
  }

  void newIsTypedAtTheCursor() {
    auto window = StartWindow();
    QVERIFY(window);
    QVERIFY(Enter(*window, "10 print 1"));
    window->RunCommand(Command::New);
    // Unlike the file dialogs, this question is answered after the command has returned, so the
    // window's question must not block RunCommand.
    QVERIFY(AnswerChangedQuestion(*window, QMessageBox::Discard));
    // The typed program line stands in row 2, so the search starts at row 3 and an OK above it
    // does not count.
    QVERIFY(WaitForRow(*window, "OK", 2));
    QVERIFY(Enter(*window, "list"));
    const Screen& screen = window->GetSession().screen;
    QCOMPARE(RowText(screen, 0), QStringLiteral("VoroveZE Ver 0.01")); // not cleared
    QCOMPARE(FindRow(screen, "10 print 1"), 2);                        // only as typed
    QVERIFY(FindRow(screen, "new") > 2);
  }

  // --help and --version answer at once, on standard output, with status 0; a
  // wrong option gives status 2 and the usage on standard error.
  void helpVersionAndWrongOptions_data() {
    // The column names and types must agree with the QFETCH calls in the test itself. An empty
    // `output` demands that nothing is printed, while an empty `error` leaves standard error
    // unchecked.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output"); // expected on standard output
    QTest::addColumn<QString>("error");  // expected on standard error
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "--screenshot PNG"
                            << "";
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "Ctrl+Shift+C"
                        << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "voroveze 1.0 (console 0.01)\n"
                               << "";
    QTest::newRow("unknown") << QStringList{"--frobnicate"} << 2 << ""
                             << "usage: voroveze-window";
  }

  void helpVersionAndWrongOptions() {
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QProcess process;
    // Starts from the full environment, so the child keeps its search paths, and replaces only the
    // platform plugin, which lets it run without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(VOROVEZE_WINDOW_PROGRAM, arguments);
    // Also false when the program could not be started, so a wrong path fails here and not at the
    // exit code.
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), status);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QString err = QString::fromUtf8(process.readAllStandardError());
    if (output.isEmpty()) {
      QVERIFY(out.isEmpty());
    } else {
      QVERIFY2(out.contains(output), qPrintable(out));
    }
    if (!error.isEmpty()) QVERIFY2(err.contains(error), qPrintable(err));
  }

  void screenshotCommand() {
    QTemporaryDir dir;
    const QString png = dir.filePath("shot.png");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.start(VOROVEZE_WINDOW_PROGRAM, {"--screenshot", png});
    QVERIFY(process.waitForStarted());
    process.write("print \"shot\"\r\n10 graph 4,8,8\n");
    // Ends the child's standard input. A program that reads to the end of its input would
    // otherwise keep waiting until the timeout.
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(20000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    QImage image(png);
    QVERIFY(!image.isNull());
    QVERIFY(image.height() > 536); // the console and the soft-key bar
    QCOMPARE(image.width(), 480);
    QCOMPARE(image.pixel(0, 0) & 0xFFFFFF, QRgb(0x808080));
  }

  // A standard input that cannot be read is no empty input: status 1 and the
  // reason, and no picture.
  void screenshotWithUnreadableInput() {
    QTemporaryDir dir;
    const QString png = dir.filePath("shot.png");
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    // A directory stands in for the input: it exists, but reading it as a file fails. The
    // redirection has to be set before the start to take effect.
    process.setStandardInputFile(dir.path());
    process.start(VOROVEZE_WINDOW_PROGRAM, {"--screenshot", png});
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitCode(), 1);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(err.contains("voroveze: cannot read standard input: "), qPrintable(err));
    QVERIFY(!QFile::exists(png));
  }
};

// Supplies a main() that creates the QApplication the widgets need and runs the tests. The moc
// output is included below it because a class with Q_OBJECT that is defined in a source file needs
// its generated code in the same unit.
QTEST_MAIN(WindowDialogTest)
#include "window_dialog_test.moc"
