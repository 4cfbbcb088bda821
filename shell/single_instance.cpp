#include "shell/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QRegularExpression>

namespace vz::shell {

namespace {

constexpr char kActivate[] = "activate";
constexpr char kRun[] = "run ";

QString DisplayOfThisProcess() {
  for (const char* variable : {"WAYLAND_DISPLAY", "DISPLAY"}) {
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty()) return value;
  }
  return QString();
}

// The folder at `path` itself, not a link to one, owned by this user and
// closed to everyone else.
bool IsPrivateFolder(const QString& path) {
  struct stat info {};
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// Whether the other end of a connected local socket runs as this user.
bool PeerIsThisUser(const QLocalSocket& socket) {
  const qintptr descriptor = socket.socketDescriptor();
  if (descriptor < 0) return false;
#if defined(SO_PEERCRED)
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return false;
  return peer.uid == ::getuid();
#else
  uid_t uid = 0;
  gid_t gid = 0;
  if (::getpeereid(static_cast<int>(descriptor), &uid, &gid) != 0) return false;
  return uid == ::getuid();
#endif
}

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      if (!PeerIsThisUser(*socket)) {
        socket->abort(); // another user's program: nothing it says is heard
        socket->deleteLater();
        continue;
      }
      auto buffer = std::make_shared<QByteArray>();
      connect(socket, &QLocalSocket::readyRead, this, [this, socket, buffer] {
        *buffer += socket->readAll();
        if (buffer->size() > kMaxMessageBytes) {
          socket->abort(); // not a start of ours
          return;
        }
        for (qsizetype end = buffer->indexOf('\n'); end >= 0; end = buffer->indexOf('\n')) {
          const QByteArray line = buffer->left(end);
          buffer->remove(0, end + 1);
          HandleLine(line);
        }
      });
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
  });
}

void SingleInstance::HandleLine(const QByteArray& line) {
  if (line == kActivate) {
    emit ActivationRequested();
  } else if (line.startsWith(kRun)) {
    // sizeof counts the closing NUL, so 5 - 1 skips the four characters of "run ". Text that is
    // not valid base64 emits nothing.
    const auto decoded =
        QByteArray::fromBase64Encoding(line.mid(int(sizeof(kRun) - 1)), QByteArray::AbortOnBase64DecodingErrors);
    if (decoded) emit FileHandedOver(QString::fromUtf8(*decoded));
  }
}

QString SingleInstance::NameFor(const QString& display) {
  // "host:7.0" and "host:7" are one display; only the screen number differs.
  QString key = display;
  static const QRegularExpression screenSuffix(QStringLiteral("(:\\d+)\\.\\d+$"));
  key.replace(screenSuffix, QStringLiteral("\\1"));
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
  key.replace(unsafe, QStringLiteral("_"));
  if (key.isEmpty()) key = QStringLiteral("none");
  const QString folder = PrivateFolder();
  if (folder.isEmpty()) return {};
  return QDir(folder).filePath(QStringLiteral("voroveze-%1-%2").arg(static_cast<qulonglong>(::getuid())).arg(key));
}

QString SingleInstance::PrivateFolder() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && IsPrivateFolder(runtime)) return runtime;
  // The shared temporary folder lets anyone make any name in it: a folder of
  // this user's own, checked after it is made, keeps the socket out of reach.
  const QString folder =
      QDir(QDir::tempPath()).filePath(QStringLiteral("voroveze-%1").arg(static_cast<qulonglong>(::getuid())));
  if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && errno != EEXIST) return {};
  return IsPrivateFolder(folder) ? folder : QString();
}

QString SingleInstance::DefaultName() { return NameFor(DisplayOfThisProcess()); }

bool SingleInstance::NotifyRunning(const std::optional<QString>& file, int timeoutMs) {
  QLocalSocket socket;
  if (name_.isEmpty()) return false;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  if (!PeerIsThisUser(socket)) {
    socket.abort(); // not this user's window: it gets no file name
    return false;
  }
  QByteArray message = QByteArray(kActivate) + '\n';
  if (file) {
    // The running window has its own current folder.
    message += kRun + QFileInfo(*file).absoluteFilePath().toUtf8().toBase64() + '\n';
  }
  socket.write(message);
  socket.waitForBytesWritten(timeoutMs);
  socket.disconnectFromServer();
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return true;
}

bool SingleInstance::Listen() {
  if (name_.isEmpty()) return false;
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (server_.listen(name_)) return true;
  QLocalServer::removeServer(name_);
  return server_.listen(name_);
}

} // namespace vz::shell
