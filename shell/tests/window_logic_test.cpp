// The window's plain logic: key codes and typed characters, accelerators,
// paste splitting, the scripted key stream, the coalescing surface, the
// commands built from file names and whether they fit the console, and the
// single-instance socket's name.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <thread>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "console/screen.h"
#include "control/input_channel.h"
#include "control/key_stream.h"
#include "control/keyboard.h"
#include "control/paste_lines.h"
#include "shell/commands.h"
#include "shell/key_map.h"
#include "shell/single_instance.h"
#include "shell/window_surface.h"

using namespace vz;
using namespace vz::shell;

namespace {

// A keyboard whose answers are never waited for, so that tests can read them
// from the channel's buffer.
struct KeyboardRig {
  NullSurface surface;
  Screen screen{surface};
  NullUiPort port;
  InputChannel channel{port};
  AttentionWord breakRequest{0};
  Keyboard keyboard{screen, channel, port, breakRequest};
  KeyboardRig() { channel.Release(); }
};

// The user id of nobody, for the tests that act as another user.
constexpr uid_t kNobody = 65534;

// An environment variable, put back as it was when the scope ends.
class EnvironmentScope {
public:
  explicit EnvironmentScope(const char* name)
      : name_(name), set_(qEnvironmentVariableIsSet(name)), value_(qgetenv(name)) {}
  ~EnvironmentScope() {
    if (set_) {
      qputenv(name_, value_);
    } else {
      qunsetenv(name_);
    }
  }
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
  const char* name_;
  bool set_;
  QByteArray value_;
};

} // namespace

class WindowLogicTest : public QObject {
  Q_OBJECT
private slots:
  void virtualKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");
    // Modifiers travel through the table as plain int, matching the column type, and are turned
    // back into Qt flags in the test.
    const int none = Qt::NoModifier;
    const int keypad = Qt::KeypadModifier;
    // Letters and digits have their ASCII value as code: A is 65 and 0 is 48.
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
    // The keypad modifier selects another code: this 5 gives 101, while the digits of the main row
    // lie between 48 and 57.
    QTest::newRow("keypad 5") << int(Qt::Key_5) << keypad << 101;
    QTest::newRow("keypad plus") << int(Qt::Key_Plus) << keypad << 107;
    // Qt reports the shifted key as an exclamation mark, but the code must remain that of the 1
    // key, 49.
    QTest::newRow("shifted 1") << int(Qt::Key_Exclam) << none << 49;
    QTest::newRow("comma") << int(Qt::Key_Comma) << none << 188;
  }
  void virtualKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    const auto code = VirtualKey(key, Qt::KeyboardModifiers(modifiers));
    // The optional is checked before it is read, because dereferencing an empty one is undefined.
    QVERIFY(code.has_value());
    QCOMPARE(*code, expected);
  }

  // A key without a code gives an empty optional rather than a made-up number.
  void keysWithoutCode() { QVERIFY(!VirtualKey(Qt::Key_VolumeUp, Qt::NoModifier)); }

  void typedCharacters_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("expected");
    const int none = Qt::NoModifier;
    const int ctrl = Qt::ControlModifier;
    const int line = int(InputKind::Line);
    const int character = int(InputKind::Char);
    struct Row {
      const char* name;
      int key;
      int modifiers;
      QString text;
      int kind;
      QString expected;
    };
    const Row rows[] = {
        {"letter", Qt::Key_A, none, "a", line, "a"},
        {"ctrl c", Qt::Key_C, ctrl, "", line, QString(QChar(3))},
        {"ctrl k", Qt::Key_K, ctrl, "", line, QString(QChar(11))},
        {"ctrl l", Qt::Key_L, ctrl, "\x0c", line, QString(QChar(12))},
        {"ctrl shift c", Qt::Key_C, ctrl | Qt::ShiftModifier, "", line, QString(QChar(3))},
        {"return", Qt::Key_Return, none, "", line, "\r"},
        {"ctrl return", Qt::Key_Return, ctrl, "", line, "\r"},
        {"ctrl enter", Qt::Key_Enter, ctrl | Qt::KeypadModifier, "", line, "\r"},
        {"ctrl j is enter, not a line feed", Qt::Key_J, ctrl, "\n", line, "\r"},
        {"backspace", Qt::Key_Backspace, none, "", line, "\b"},
        {"tab", Qt::Key_Tab, none, "", line, "\t"},
        {"shift tab", Qt::Key_Backtab, Qt::ShiftModifier, "", line, "\t"},
        // Esc and Ctrl+Z would put codes no cell shows into a line; waitchar gets them.
        {"escape at a line request", Qt::Key_Escape, none, "\x1b", line, ""},
        {"escape at waitchar", Qt::Key_Escape, none, "\x1b", character, "\x1b"},
        {"ctrl z at a line request", Qt::Key_Z, ctrl, "\x1a", line, ""},
        {"ctrl z at waitchar", Qt::Key_Z, ctrl, "\x1a", character, QString(QChar(26))},
        {"ctrl s at waitchar", Qt::Key_S, ctrl, "\x13", character, QString(QChar(19))},
        {"ctrl b still types its code", Qt::Key_B, ctrl, "\x02", line, QString(QChar(2))},
        {"delete types nothing", Qt::Key_Delete, none, "\x7f", line, ""},
        {"cursor types nothing", Qt::Key_Left, none, "", line, ""},
        {"ctrl digit types nothing", Qt::Key_1, ctrl, "1", line, ""},
        {"kana", 0, none, QString(QChar(0x3042)), line, QString(QChar(0x3042))},
    };
    for (const Row& row : rows) {
      QTest::newRow(row.name) << row.key << row.modifiers << row.text << row.kind << row.expected;
    }
  }
  void typedCharacters() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, expected);
    const std::u16string units =
        TypedCharacters(key, Qt::KeyboardModifiers(modifiers), text, static_cast<InputKind>(kind));
    QCOMPARE(QString::fromStdU16String(units), expected);
  }

  void fileCommands_data() {
    QTest::addColumn<int>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("clearFirst");
    QTest::addColumn<QString>("expected"); // empty: refused
    const int load = int(FileVerb::Load), run = int(FileVerb::Run), save = int(FileVerb::Save);
    // With clearFirst the command starts with a form feed, which empties the console before the
    // line is typed. The closing carriage return enters it.
    QTest::newRow("load") << load << "/home/u/a b.qm" << true << "\fload \"/home/u/a b.qm\"\r";
    QTest::newRow("run at the prompt") << run << "x.qm" << false << "run \"x.qm\"\r";
    QTest::newRow("save, kana") << save << "/t/かな.qm" << true << "\fsave \"/t/かな.qm\"\r";
    // The command is typed as if by hand, so a control character in the name would act as a key.
    // This form feed would clear the console and begin a second command.
    QTest::newRow("form feed") << save << "evil\fsave \"victim.qm" << true << "";
    // A quote would end the quoted name early and leave the rest as stray text, so the path is
    // refused, not escaped.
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
    // A refused command has both Refused() set and an empty text, so there is nothing left that
    // could be typed.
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
    // The 47 units are six for the word, the space and the opening quote, 40 for the path and one
    // for the closing quote. The form feed and the carriage return take no cell.
    const std::u16string saveLong = u"\fsave \"" + path40 + u"\"\r"; // 47 units of line
    const std::u16string saveShort = u"\fsave \"abc.qm\"\r";
    QVERIFY(CommandFitsConsole(screen, saveLong));
    QVERIFY(CommandFitsConsole(screen, saveShort));
    // A plane over 18 rows leaves a region of two rows, 40 cells: the long line
    // would scroll its head out of the region.
    screen.SetRegion(18, 2);
    QVERIFY(!CommandFitsConsole(screen, saveLong));
    // The short line is 13 units long and fits even a single row of 20.
    QVERIFY(CommandFitsConsole(screen, saveShort));
    // A line of 39 units fits two rows of 20; one of 40 does not (the cursor
    // would have to leave the last cell).
    QVERIFY(CommandFitsConsole(screen, u"\f" + std::u16string(39, u'a') + u"\r"));
    QVERIFY(!CommandFitsConsole(screen, u"\f" + std::u16string(41, u'a') + u"\r"));
    // Without a carriage return the line would never be entered, so it does not count as fitting,
    // whatever its length.
    QVERIFY(!CommandFitsConsole(screen, u"\fno carriage return"));
    // The screen itself is left as it was.
    QCOMPARE(screen.regionTop, 18);
    QCOMPARE(screen.cellChar[Screen::CellIndex(0, 18)], u' ');
  }

  void socketNamePerDisplay() {
    const QString a = SingleInstance::NameFor(":57");
    QVERIFY(a != SingleInstance::NameFor(":58"));
    // The part after the dot is the screen number. Both names mean the same display, so they must
    // lead to the same instance.
    QCOMPARE(SingleInstance::NameFor(":57.0"), a);
    QVERIFY(SingleInstance::NameFor("host:57") != a);
    // A display name makes no folder of its own.
    QCOMPARE(SingleInstance::NameFor("../x/y:1").count('/'), SingleInstance::NameFor(":1").count('/'));
    // The user id in the name keeps the instances of different users on one machine apart.
    QVERIFY(a.contains(QString::number(::getuid())));
    // Two windows on two displays both become the running instance.
    SingleInstance first(QStringLiteral("voroveze-logic-%1-:57").arg(QCoreApplication::applicationPid()));
    SingleInstance second(QStringLiteral("voroveze-logic-%1-:58").arg(QCoreApplication::applicationPid()));
    // Both objects are alive together, so the second Listen() succeeds only if the first does not
    // hold its name.
    QVERIFY(first.Listen());
    QVERIFY(second.Listen());
  }

  // The socket's folder is the user's own: the runtime folder when it is
  // private, else a folder made 0700 in the temporary folder; a folder there
  // that is open to others, a link, or another user's is not used.
  void socketFolderIsPrivate() {
    const EnvironmentScope keptRuntime("XDG_RUNTIME_DIR");
    const EnvironmentScope keptTemporary("TMPDIR");
    QTemporaryDir root;
    QVERIFY(root.isValid());
    qputenv("TMPDIR", QFile::encodeName(root.path()));
    const QString own = root.filePath(QStringLiteral("voroveze-%1").arg(::getuid()));
    const auto mode = [](const QString& path) {
      struct stat info {};
      return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    };

    qunsetenv("XDG_RUNTIME_DIR");
    QCOMPARE(SingleInstance::PrivateFolder(), own); // made
    QCOMPARE(mode(own), 0700);
    QVERIFY(SingleInstance::NameFor(":3").startsWith(own + u'/'));
    QCOMPARE(SingleInstance::PrivateFolder(), own); // found again

    const QString runtime = root.filePath("run");
    QVERIFY(QDir().mkdir(runtime));
    QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    QCOMPARE(SingleInstance::PrivateFolder(), runtime);
    QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0755) == 0);
    QCOMPARE(SingleInstance::PrivateFolder(), own); // open to others: not the runtime folder
    qunsetenv("XDG_RUNTIME_DIR");

    // Made first by someone else, or open to others: no folder, no name.
    QVERIFY(::chmod(QFile::encodeName(own).constData(), 0777) == 0);
    QCOMPARE(SingleInstance::PrivateFolder(), QString());
    QCOMPARE(SingleInstance::NameFor(":3"), QString());
    QVERIFY(!SingleInstance(SingleInstance::NameFor(":3")).Listen());
    QVERIFY(QDir().rmdir(own));
    QVERIFY(QFile::link(runtime, own)); // a link to a folder of this user's
    QVERIFY(::chmod(QFile::encodeName(runtime).constData(), 0700) == 0);
    QCOMPARE(SingleInstance::PrivateFolder(), QString());
    QVERIFY(QFile::remove(own));
    if (::getuid() == 0) {
      QVERIFY(QDir().mkdir(own));
      QVERIFY(::chmod(QFile::encodeName(own).constData(), 0700) == 0);
      QVERIFY(::chown(QFile::encodeName(own).constData(), kNobody, kNobody) == 0);
      QCOMPARE(SingleInstance::PrivateFolder(), QString()); // another user's
    }
  }

  // A socket of another user's at the name is told nothing, and another user's
  // connection to this one's is dropped unheard. Needs root to be another user.
  void otherUsersAreNeitherToldNorHeard() {
    if (::getuid() != 0) QSKIP("needs root to run a process as another user");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);

    // Another user listens first at the name: a later start hands it no file.
    const QByteArray theirs = QFile::encodeName(dir.filePath("theirs"));
    int heard[2];
    QVERIFY(::pipe(heard) == 0);
    const pid_t listener = ::fork();
    if (listener == 0) {
      ::close(heard[0]);
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
      const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, theirs.constData(), sizeof address.sun_path - 1);
      if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(server, 1) != 0) {
        ::_exit(3);
      }
      ::alarm(10);
      ::write(heard[1], "L", 1); // listening
      const int peer = ::accept(server, nullptr, nullptr);
      char bytes[256];
      ssize_t total = 0;
      for (ssize_t got; (got = ::read(peer, bytes, sizeof bytes)) > 0;) total += got;
      const char count = static_cast<char>(total > 0 ? 'Y' : 'N');
      ::write(heard[1], &count, 1);
      ::_exit(0);
    }
    ::close(heard[1]);
    char signal = 0;
    QCOMPARE(::read(heard[0], &signal, 1), ssize_t(1));
    QCOMPARE(signal, 'L');
    QVERIFY(!SingleInstance(QFile::decodeName(theirs)).NotifyRunning(QStringLiteral("/secret/path.qm"), 3000));
    QCOMPARE(::read(heard[0], &signal, 1), ssize_t(1));
    QCOMPARE(signal, 'N'); // not a byte of the path
    ::close(heard[0]);
    int status = 0;
    ::waitpid(listener, &status, 0);

    // Another user connects to this user's socket (left open to all here): unheard.
    const QString ours = dir.filePath("ours");
    SingleInstance instance(ours);
    QVERIFY(instance.Listen());
    QVERIFY(::chmod(QFile::encodeName(ours).constData(), 0777) == 0);
    QSignalSpy activations(&instance, &SingleInstance::ActivationRequested);
    const QByteArray oursName = QFile::encodeName(ours);
    const pid_t talker = ::fork();
    if (talker == 0) {
      if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
      const int client = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, oursName.constData(), sizeof address.sun_path - 1);
      if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(3);
      ::write(client, "activate\n", 9);
      ::_exit(0);
    }
    QVERIFY(QTest::qWaitFor([&] { return ::waitpid(talker, &status, WNOHANG) == talker; }, 5000));
    QCOMPARE(WEXITSTATUS(status), 0); // it did connect and write
    QTest::qWait(300);
    QCOMPARE(activations.count(), 0);
    // This user's own start is heard as ever.
    QVERIFY(SingleInstance(ours).NotifyRunning(std::nullopt, 3000));
    QVERIFY(activations.wait(3000));
  }

  // Accelerators by key and by the request pending (none: a program runs).
  void accelerators() {
    using Kind = std::optional<InputKind>;
    const Kind line = InputKind::Line;
    const Kind character = InputKind::Char;
    const Kind key = InputKind::Key;
    const Kind running = std::nullopt;
    const auto ctrl = Qt::ControlModifier;
    const auto shift = Qt::ShiftModifier;
    struct Case {
      int qtKey;
      Qt::KeyboardModifiers modifiers;
      quint32 nativeKey;
      Kind pending;
      Accelerator expected;
    };
    const Case cases[] = {
        {Qt::Key_A, ctrl, 0, line, Accelerator::About},
        {Qt::Key_A, ctrl, 0, character, Accelerator::About},
        {Qt::Key_Q, ctrl, 0, line, Accelerator::Exit},
        {Qt::Key_Pause, Qt::NoModifier, 0, running, Accelerator::Break},
        {Qt::Key_Pause, ctrl, 0, running, Accelerator::Break},
        {Qt::Key_Cancel, ctrl, 0, running, Accelerator::Break},
        // Ctrl+Break on X11: no key of Qt's, the Break keysym.
        {0, ctrl, kBreakKeysym, running, Accelerator::Break},
        {0, ctrl, kBreakKeysym, line, Accelerator::Break},
        {Qt::Key_unknown, ctrl, kBreakKeysym, key, Accelerator::Break},
        {0, ctrl, 0xff6a, running, Accelerator::None}, // another unnamed key
        {Qt::Key_F10, Qt::NoModifier, 0, line, Accelerator::Menu},
        {Qt::Key_F9, Qt::NoModifier, 0, line, Accelerator::None},
        {Qt::Key_Plus, ctrl | shift, 0, line, Accelerator::ZoomIn},
        {Qt::Key_Equal, ctrl, 0, line, Accelerator::ZoomIn},
        {Qt::Key_Plus, ctrl | Qt::KeypadModifier, 0, line, Accelerator::ZoomIn},
        {Qt::Key_Minus, ctrl, 0, line, Accelerator::ZoomOut},
        {Qt::Key_0, ctrl, 0, line, Accelerator::ZoomReset},
        {Qt::Key_Plus, Qt::NoModifier, 0, line, Accelerator::None}, // typed as +
        {Qt::Key_C, ctrl | shift, 0, line, Accelerator::Copy},
        {Qt::Key_C, ctrl | shift, 0, running, Accelerator::Copy},
        {Qt::Key_V, ctrl, 0, line, Accelerator::Paste},
        {Qt::Key_Insert, shift, 0, line, Accelerator::Paste},
        {Qt::Key_A, Qt::NoModifier, 0, line, Accelerator::None},
        {Qt::Key_A, ctrl | shift, 0, line, Accelerator::None},
        // Ctrl+C: BREAK while a program runs, the cancel code at any request.
        {Qt::Key_C, ctrl, 0, running, Accelerator::Break},
        {Qt::Key_C, ctrl, 0, line, Accelerator::None},
        {Qt::Key_C, ctrl, 0, character, Accelerator::None},
        {Qt::Key_C, ctrl, 0, key, Accelerator::None},
        // New, Open, Save; a character or key request gets the keys themselves.
        {Qt::Key_N, ctrl, 0, line, Accelerator::New},
        {Qt::Key_O, ctrl, 0, line, Accelerator::Open},
        {Qt::Key_S, ctrl, 0, line, Accelerator::Save},
        {Qt::Key_S, ctrl, 0, running, Accelerator::Save},
        {Qt::Key_S, ctrl, 0, character, Accelerator::None},
        {Qt::Key_O, ctrl, 0, key, Accelerator::None},
        {Qt::Key_S, ctrl | shift, 0, line, Accelerator::None},
    };
    for (const Case& c : cases) {
      const QString which = QStringLiteral("key %1 modifiers %2 native %3 pending %4")
                                .arg(c.qtKey, 0, 16)
                                .arg(int(c.modifiers), 0, 16)
                                .arg(c.nativeKey, 0, 16)
                                .arg(c.pending ? int(*c.pending) : -1);
      QVERIFY2(AcceleratorFor(c.qtKey, c.modifiers, c.nativeKey, c.pending) == c.expected, qPrintable(which));
    }
  }

  void pasteLines() {
    PasteLines queue;
    QVERIFY(!queue.Add(u"10 print 1\r\n20 print 2\r30 end\nlist\x01\x0c\tx"));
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
    QVERIFY(!queue.Add(u"10 pri"));
    QVERIFY(!queue.Add(u"nt 1\r"));
    QVERIFY(!queue.Add(u"\n\n")); // the LF of a CR LF cut between two pastes ends no line
    auto first = queue.Take();
    QCOMPARE(QString::fromStdU16String(first.text), QStringLiteral("10 print 1"));
    QVERIFY(first.enter);
    auto empty = queue.Take(); // an empty line is entered as such
    QVERIFY(empty.text.empty());
    QVERIFY(empty.enter);
    QVERIFY(queue.Empty());
  }

  // What waits is bounded: a paste that would take the queue past the limit is
  // refused whole, and the lines typed give their room back.
  void pasteLimit() {
    PasteLines queue;
    const std::u16string line = u"10 print 1234567890\n"; // 20 units
    std::u16string text;
    while (text.size() + line.size() <= kPasteLimit) text += line;
    text.append(kPasteLimit - text.size(), u'x');
    QVERIFY(!queue.Add(text));
    QCOMPARE(queue.Waiting(), kPasteLimit);
    const std::optional<std::u16string> why = queue.Add(u"y");
    QVERIFY(why.has_value());
    QVERIFY(QString::fromStdU16String(*why).contains(QString::number(kPasteLimit)));
    QCOMPARE(queue.Waiting(), kPasteLimit);
    QCOMPARE(QString::fromStdU16String(queue.Take().text), QStringLiteral("10 print 1234567890"));
    QVERIFY(!queue.Add(std::u16string(line.size(), u'y'))); // the typed line's room is free again
    QVERIFY(queue.Add(u"w").has_value());
    std::size_t lines = 1;
    PasteLines::Line last;
    while (!queue.Empty()) {
      last = queue.Take();
      ++lines;
    }
    QCOMPARE(lines, text.size() / line.size() + 1);
    QCOMPARE(last.text.size(), text.size() % line.size() + line.size());
    QVERIFY(!last.enter);
    QCOMPARE(queue.Waiting(), std::size_t{0});
  }

  void keyStreamStrokes() {
    // ESC [ A becomes one cursor stroke, but ESC before x stays a plain character. CR LF gives one
    // 13 and the lone CR another. The sequence cut off at the end comes out as its separate
    // characters, so no input is lost.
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
      // The code sits in a different field for each type: virtualKey for cursor strokes, unit for
      // characters.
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
      // A fresh rig for each case keeps the previous answer out of the buffer that is read below.
      KeyboardRig rig;
      KeyStream stream(c.input);
      // The request has to be raised first, since the stream only answers one that is active.
      rig.keyboard.OnInputRequest(c.kind);
      QVERIFY(AnswerFromStream(stream, rig.keyboard));
      QVERIFY(!rig.keyboard.InputActive());
      QCOMPARE(int(rig.channel.Buffer()[0]), int(c.answer));
    }
  }

  void keyStreamLineAndExhaustion() {
    KeyboardRig rig;
    // The cursor key moves back between a and b, so c is inserted there and the line becomes
    // "acb".
    KeyStream stream(u"ab\x1b[Dc\n");
    rig.keyboard.OnInputRequest(InputKind::Line);
    QVERIFY(AnswerFromStream(stream, rig.keyboard));
    // The string is built from the pointer alone, so it ends at the first zero unit in the buffer.
    QCOMPARE(QString::fromStdU16String(std::u16string(rig.channel.Buffer().data())), QStringLiteral("acb"));
    rig.keyboard.OnInputRequest(InputKind::Line);
    QVERIFY(!AnswerFromStream(stream, rig.keyboard)); // nothing left: the request still waits
    QVERIFY(rig.keyboard.InputActive());
  }

  void dirtyRows() {
    QCOMPARE(DirtySet::Rows(0, 0), std::uint64_t{1});
    // Row n is bit n and both ends are included: rows 2 to 4 set bits 2, 3 and 4.
    QCOMPARE(DirtySet::Rows(2, 4), std::uint64_t{0b11100});
    // Ends outside the screen are clipped to rows 0 to 39: 39 to 50 leaves row 39 alone, and -3 to
    // 1 leaves rows 0 and 1. A reversed range gives no rows.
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
      // The bits are gathered over all flushes, so the later checks test for single flags instead
      // of comparing the whole set.
      seen.bits |= dirty.bits;
    });
    std::thread writer([&] {
      for (int i = 0; i < 10000; ++i) surface.DrawCell(i % 20, i % 3);
      surface.ScrollRows(10, 2);
      surface.ShowPixel(1, 1, 0);
    });
    // This thread handles no events until the writer has ended. No flush can fall between two
    // changes, which makes the count of exactly one request repeatable.
    writer.join();
    QCOMPARE(surface.PostedRequests(), std::uint64_t{1});
    QCoreApplication::processEvents();
    QCOMPARE(flushes, 1);
    // The cells touch rows 0 to 2, as i % 3 gives, and scrolling two rows from row 10 touches 10
    // and 11. The pixel is recorded as a flag outside the row mask.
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
      // The receiver dies at the end of this block while the surface lives on, so the change below
      // meets a surface whose receiver is gone.
      QObject receiver;
      surface.Connect(&receiver, [](DirtySet) { QFAIL("flushed after the receiver is gone"); });
    }
    surface.InvalidateAll();
    QCOMPARE(surface.PostedRequests(), std::uint64_t{0});
    // Gives a call that was queued after all the chance to run and reach the QFAIL above.
    QCoreApplication::processEvents();
  }
};

QTEST_GUILESS_MAIN(WindowLogicTest)
#include "window_logic_test.moc"
