// The window's plain logic: key codes and typed characters, accelerators,
// paste splitting, the scripted key stream, the coalescing surface, the
// commands built from file names and whether they fit the console, and the
// single-instance socket's name.
#include <unistd.h>
#include <thread>

#include <QCoreApplication>
#include <QTest>

#include "console/screen.h"
#include "control/input_channel.h"
#include "control/key_stream.h"
#include "control/keyboard.h"
#include "shell/commands.h"
#include "shell/key_map.h"
#include "control/paste_lines.h"
#include "shell/single_instance.h"
#include "shell/window_surface.h"

using namespace vz;
using namespace vz::shell;

namespace {

class SilentPort final : public UiPort {
public:
  void PostInputRequest(InputKind) override {}
  void PostChar(char16_t) override {}
  void PostClose() override {}
};

// A keyboard whose answers are never waited for, so that tests can read them
// from the channel's buffer.
struct KeyboardRig {
  NullSurface surface;
  Screen screen{surface};
  SilentPort port;
  InputChannel channel{port};
  AttentionWord breakRequest{0};
  Keyboard keyboard{screen, channel, port, breakRequest};
  KeyboardRig() { channel.Release(); }
};

} // namespace

class WindowLogicTest : public QObject {
  Q_OBJECT
private slots:
  void virtualKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");
    const int none = Qt::NoModifier;
    const int keypad = Qt::KeypadModifier;
    QTest::newRow("A") << int(Qt::Key_A) << none << 65;
    QTest::newRow("Z") << int(Qt::Key_Z) << none << 90;
    QTest::newRow("0") << int(Qt::Key_0) << none << 48;
    QTest::newRow("9") << int(Qt::Key_9) << none << 57;
    QTest::newRow("left") << int(Qt::Key_Left) << none << 37;
    QTest::newRow("up") << int(Qt::Key_Up) << none << 38;
    QTest::newRow("right") << int(Qt::Key_Right) << none << 39;
    QTest::newRow("down") << int(Qt::Key_Down) << none << 40;
    QTest::newRow("return") << int(Qt::Key_Return) << none << 13;
    QTest::newRow("enter") << int(Qt::Key_Enter) << keypad << 13;
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << 8;
    QTest::newRow("tab") << int(Qt::Key_Tab) << none << 9;
    QTest::newRow("escape") << int(Qt::Key_Escape) << none << 27;
    QTest::newRow("shift") << int(Qt::Key_Shift) << none << 16;
    QTest::newRow("control") << int(Qt::Key_Control) << none << 17;
    QTest::newRow("alt") << int(Qt::Key_Alt) << none << 18;
    QTest::newRow("space") << int(Qt::Key_Space) << none << 32;
    QTest::newRow("delete") << int(Qt::Key_Delete) << none << 46;
    QTest::newRow("home") << int(Qt::Key_Home) << none << 36;
    QTest::newRow("F1") << int(Qt::Key_F1) << none << 112;
    QTest::newRow("F12") << int(Qt::Key_F12) << none << 123;
    QTest::newRow("keypad 5") << int(Qt::Key_5) << keypad << 101;
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << keypad << 107;
    QTest::newRow("shifted 1") << int(Qt::Key_Exclam) << none << 49;
    QTest::newRow("comma") << int(Qt::Key_Comma) << none << 188;
  }
  void virtualKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    const auto code = VirtualKey(key, Qt::KeyboardModifiers(modifiers));
    QVERIFY(code.has_value());
    QCOMPARE(*code, expected);
  }

  void keysWithoutCode() { QVERIFY(!VirtualKey(Qt::Key_VolumeUp, Qt::NoModifier)); }

  void typedCharacters_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    QTest::newRow("letter") << int(Qt::Key_A) << none << "a"
                            << "a";
    QTest::newRow("ctrl c") << int(Qt::Key_C) << ctrl << "" << QString(QChar(3));
    QTest::newRow("ctrl k") << int(Qt::Key_K) << ctrl << "" << QString(QChar(11));
    QTest::newRow("ctrl l") << int(Qt::Key_L) << ctrl << "\x0c" << QString(QChar(12));
    QTest::newRow("ctrl shift c") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier) << ""
                                  << QString(QChar(3));
    QTest::newRow("return") << int(Qt::Key_Return) << none << ""
                            << "\r";
    QTest::newRow("ctrl return") << int(Qt::Key_Return) << ctrl << ""
                                 << "\r";
    QTest::newRow("ctrl enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier | Qt::KeypadModifier) << ""
                                << "\r";
    QTest::newRow("ctrl j is enter, not a line feed") << int(Qt::Key_J) << ctrl << "\n"
                                                      << "\r";
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << ""
                               << "\b";
    QTest::newRow("tab") << int(Qt::Key_Tab) << none << ""
                         << "\t";
    QTest::newRow("escape") << int(Qt::Key_Escape) << none << ""
                            << "\x1b";
    QTest::newRow("shift tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << ""
                               << "\t";
    QTest::newRow("delete types nothing") << int(Qt::Key_Delete) << none << "\x7f"
                                          << "";
    QTest::newRow("cursor types nothing") << int(Qt::Key_Left) << none << ""
                                          << "";
    QTest::newRow("ctrl digit types nothing") << int(Qt::Key_1) << ctrl << "1"
                                              << "";
    QTest::newRow("kana") << 0 << none << QString(QChar(0x3042)) << QString(QChar(0x3042));
  }
  void typedCharacters() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const std::u16string units = TypedCharacters(key, Qt::KeyboardModifiers(modifiers), text);
    QCOMPARE(QString::fromStdU16String(units), expected);
  }

  void fileCommands_data() {
    QTest::addColumn<int>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<QString>("expected"); // empty: refused
    const int load = int(FileVerb::Load), run = int(FileVerb::Run), save = int(FileVerb::Save);
    QTest::newRow("load") << load << "/home/u/a b.qm" << true << "\fload \"/home/u/a b.qm\"\r";
    QTest::newRow("run at the prompt") << run << "x.qm" << false << "run \"x.qm\"\r";
    QTest::newRow("save, kana") << save << "/t/かな.qm" << true << "\fsave \"/t/かな.qm\"\r";
    QTest::newRow("form feed") << save << "evil\fsave \"victim.qm" << true << "";
    QTest::newRow("quote") << run << "/t/a\".qm" << true << "";
    QTest::newRow("carriage return") << load << "a\rnew\r" << true << "";
    QTest::newRow("line feed") << load << "a\nb" << true << "";
    QTest::newRow("tab") << run << "a\tb" << false << "";
    QTest::newRow("unit 1") << run << QString("a") + QChar(1) << false << "";
    QTest::newRow("empty") << load << "" << true << "";
  }

  void fileCommands() {
    QFETCH(int, verb);
    QFETCH(QString, path);
    QFETCH(bool, clearFirst);
    QFETCH(QString, expected);
    const FileCommand command = BuildFileCommand(static_cast<FileVerb>(verb), path.toStdU16String(), clearFirst);
    QCOMPARE(command.Refused(), expected.isEmpty());
    QCOMPARE(QString::fromStdU16String(command.text), expected);
  }

  // A command fits when the line editor would hand it to the interpreter whole,
  // on the screen as it stands when it is typed.
  void commandsFitTheConsoleRegion() {
    NullSurface surface;
    Screen screen(surface);
    screen.SetSize(20, 20);
    const std::u16string path40(40, u'p');
    const std::u16string saveLong = u"\fsave \"" + path40 + u"\"\r"; // 47 units of line
    const std::u16string saveShort = u"\fsave \"abc.qm\"\r";
    QVERIFY(CommandFitsConsole(screen, saveLong));
    QVERIFY(CommandFitsConsole(screen, saveShort));
    // A plane over 18 rows leaves a region of two rows, 40 cells: the long line
    // would scroll its head out of the region.
    screen.SetRegion(18, 2);
    QVERIFY(!CommandFitsConsole(screen, saveLong));
    QVERIFY(CommandFitsConsole(screen, saveShort));
    // A line of 39 units fits two rows of 20; one of 40 does not (the cursor
    // would have to leave the last cell).
    QVERIFY(CommandFitsConsole(screen, u"\f" + std::u16string(39, u'a') + u"\r"));
    QVERIFY(!CommandFitsConsole(screen, u"\f" + std::u16string(41, u'a') + u"\r"));
    QVERIFY(!CommandFitsConsole(screen, u"\fno carriage return"));
    // The screen itself is left as it was.
    QCOMPARE(screen.regionTop, 18);
    QCOMPARE(screen.cellChar[Screen::CellIndex(0, 18)], u' ');
  }

  void socketNamePerDisplay() {
    const QString a = SingleInstance::NameFor(":57");
    QVERIFY(a != SingleInstance::NameFor(":58"));
    QCOMPARE(SingleInstance::NameFor(":57.0"), a);
    QVERIFY(SingleInstance::NameFor("host:57") != a);
    // A display name makes no folder of its own.
    QCOMPARE(SingleInstance::NameFor("../x/y:1").count('/'), SingleInstance::NameFor(":1").count('/'));
    QVERIFY(a.contains(QString::number(::getuid())));
    // Two windows on two displays both become the running instance.
    SingleInstance first(QStringLiteral("voroveze-logic-%1-:57").arg(QCoreApplication::applicationPid()));
    SingleInstance second(QStringLiteral("voroveze-logic-%1-:58").arg(QCoreApplication::applicationPid()));
    QVERIFY(first.Listen());
    QVERIFY(second.Listen());
  }

  void accelerators() {
    QCOMPARE(AcceleratorFor(Qt::Key_A, Qt::ControlModifier), Accelerator::About);
    QCOMPARE(AcceleratorFor(Qt::Key_Q, Qt::ControlModifier), Accelerator::Exit);
    QCOMPARE(AcceleratorFor(Qt::Key_Pause, Qt::NoModifier), Accelerator::Break);
    QCOMPARE(AcceleratorFor(Qt::Key_Pause, Qt::ControlModifier), Accelerator::Break);
    QCOMPARE(AcceleratorFor(Qt::Key_Cancel, Qt::ControlModifier), Accelerator::Break);
    QCOMPARE(AcceleratorFor(Qt::Key_F10, Qt::NoModifier), Accelerator::Menu);
    QCOMPARE(AcceleratorFor(Qt::Key_F9, Qt::NoModifier), Accelerator::None);
    QCOMPARE(AcceleratorFor(Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier), Accelerator::ZoomIn);
    QCOMPARE(AcceleratorFor(Qt::Key_Equal, Qt::ControlModifier), Accelerator::ZoomIn);
    QCOMPARE(AcceleratorFor(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier), Accelerator::ZoomIn);
    QCOMPARE(AcceleratorFor(Qt::Key_Minus, Qt::ControlModifier), Accelerator::ZoomOut);
    QCOMPARE(AcceleratorFor(Qt::Key_0, Qt::ControlModifier), Accelerator::ZoomReset);
    QCOMPARE(AcceleratorFor(Qt::Key_Plus, Qt::NoModifier), Accelerator::None); // typed as +
    QCOMPARE(AcceleratorFor(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier), Accelerator::Copy);
    QCOMPARE(AcceleratorFor(Qt::Key_V, Qt::ControlModifier), Accelerator::Paste);
    QCOMPARE(AcceleratorFor(Qt::Key_Insert, Qt::ShiftModifier), Accelerator::Paste);
    QCOMPARE(AcceleratorFor(Qt::Key_A, Qt::NoModifier), Accelerator::None);
    QCOMPARE(AcceleratorFor(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier), Accelerator::None);
    QCOMPARE(AcceleratorFor(Qt::Key_C, Qt::ControlModifier), Accelerator::None);
  }

  void pasteLines() {
    PasteLines queue;
    queue.Add(u"10 print 1\r\n20 print 2\r30 end\nlist\x01\x0c\tx");
    const std::pair<std::u16string, bool> expected[] = {
        {u"10 print 1", true}, {u"20 print 2", true}, {u"30 end", true}, {u"list\tx", false}};
    for (const auto& [text, enter] : expected) {
      QVERIFY(!queue.Empty());
      const auto line = queue.Take();
      QCOMPARE(QString::fromStdU16String(line.text), QString::fromStdU16String(text));
      QCOMPARE(line.enter, enter);
    }
    QVERIFY(queue.Empty());
  }

  void pasteContinuesAnOpenLine() {
    PasteLines queue;
    queue.Add(u"10 pri");
    queue.Add(u"nt 1\n\n");
    auto first = queue.Take();
    QCOMPARE(QString::fromStdU16String(first.text), QStringLiteral("10 print 1"));
    QVERIFY(first.enter);
    auto empty = queue.Take(); // an empty line is entered as such
    QVERIFY(empty.text.empty());
    QVERIFY(empty.enter);
    QVERIFY(queue.Empty());
  }

  void keyStreamStrokes() {
    KeyStream stream(u"a\x1b[A\x1bx\r\n\r\x1b[");
    struct Expected {
      bool key;
      int code;
    };
    const Expected expected[] = {{false, 'a'}, {true, 38},  {false, 27}, {false, 'x'},
                                 {false, 13},  {false, 13}, {false, 27}, {false, '['}};
    for (const Expected& e : expected) {
      const auto press = stream.Next();
      QVERIFY(press.has_value());
      const bool key = press->type == KeyPress::Type::Cursor;
      QCOMPARE(key, e.key);
      QCOMPARE(key ? press->virtualKey : int(press->unit), e.code);
    }
    QVERIFY(!stream.Next());
    QVERIFY(stream.Exhausted());
  }

  void keyStreamAnswersByKind() {
    struct Case {
      InputKind kind;
      std::u16string_view input;
      char16_t answer;
    };
    const Case cases[] = {
        {InputKind::Key, u"a", 65},         {InputKind::Key, u"Z", 90},   {InputKind::Key, u"\n", 13},
        {InputKind::Key, u"\x1b[D", 37},    {InputKind::Key, u"\x03", 3}, {InputKind::Key, u"7", 55},
        {InputKind::Char, u"\x1b[Aq", 'q'}, {InputKind::Char, u"\n", 13},
    };
    for (const Case& c : cases) {
      KeyboardRig rig;
      KeyStream stream(c.input);
      rig.keyboard.OnInputRequest(c.kind);
      QVERIFY(AnswerFromStream(stream, rig.keyboard));
      QVERIFY(!rig.keyboard.InputActive());
      QCOMPARE(int(rig.channel.Buffer()[0]), int(c.answer));
    }
  }

  void keyStreamLineAndExhaustion() {
    KeyboardRig rig;
    KeyStream stream(u"ab\x1b[Dc\n");
    rig.keyboard.OnInputRequest(InputKind::Line);
    QVERIFY(AnswerFromStream(stream, rig.keyboard));
    QCOMPARE(QString::fromStdU16String(std::u16string(rig.channel.Buffer().data())), QStringLiteral("acb"));
    rig.keyboard.OnInputRequest(InputKind::Line);
    QVERIFY(!AnswerFromStream(stream, rig.keyboard)); // nothing left: the request still waits
    QVERIFY(rig.keyboard.InputActive());
  }

  void dirtyRows() {
    QCOMPARE(DirtySet::Rows(0, 0), std::uint64_t{1});
    QCOMPARE(DirtySet::Rows(2, 4), std::uint64_t{0b11100});
    QCOMPARE(DirtySet::Rows(39, 50), std::uint64_t{1} << 39);
    QCOMPARE(DirtySet::Rows(-3, 1), std::uint64_t{0b11});
    QCOMPARE(DirtySet::Rows(5, 4), std::uint64_t{0});
    QCOMPARE(DirtySet::Rows(0, 39), DirtySet::kRowMask);
  }

  // Thousands of changes from another thread become one request, and what was
  // recorded reaches the UI thread whole.
  void surfaceCoalesces() {
    QObject receiver;
    WindowSurface surface;
    int flushes = 0;
    DirtySet seen;
    surface.Connect(&receiver, [&](DirtySet dirty) {
      ++flushes;
      seen.bits |= dirty.bits;
    });
    std::thread writer([&] {
      for (int i = 0; i < 10000; ++i) surface.DrawCell(i % 20, i % 3);
      surface.ScrollRows(10, 2);
      surface.ShowPixel(1, 1, 0);
    });
    writer.join();
    QCOMPARE(surface.PostedRequests(), std::uint64_t{1});
    QCoreApplication::processEvents();
    QCOMPARE(flushes, 1);
    QCOMPARE(seen.bits & DirtySet::kRowMask, DirtySet::Rows(0, 2) | DirtySet::Rows(10, 11));
    QVERIFY(seen.Has(DirtySet::kGraphics));
    // The next change after a flush asks again.
    surface.Beep();
    QCOMPARE(surface.PostedRequests(), std::uint64_t{2});
    QCoreApplication::processEvents();
    QCOMPARE(flushes, 2);
    QVERIFY(seen.Has(DirtySet::kBeep));
  }

  void surfaceWithoutReceiverDropsRequests() {
    WindowSurface surface;
    {
      QObject receiver;
      surface.Connect(&receiver, [](DirtySet) { QFAIL("flushed after the receiver is gone"); });
    }
    surface.InvalidateAll();
    QCOMPARE(surface.PostedRequests(), std::uint64_t{0});
    QCoreApplication::processEvents();
  }
};

QTEST_GUILESS_MAIN(WindowLogicTest)
#include "window_logic_test.moc"
