/*
 * Lets a later start pass requests over a local socket to the instance already listening. Both
 * sides derive the socket name from the user id and the display, so they meet without further
 * arrangement. NotifyRunning writes the lines and waits for no reply; on the listening side each
 * complete line goes to HandleLine, which turns it into a signal.
 */
#include "shell/single_instance.h"

#include <unistd.h>
#include <QDir>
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

} // namespace

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {
  connect(&server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      // A read may end in the middle of a line, so each connection keeps its own bytes until the
      // newline arrives; the lambda's copy of the pointer keeps them alive between reads.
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
  // The key becomes part of a file name, where a slash would name another folder: "host:7.0" is
  // "host:7" by now and ends as "host_7".
  key.replace(unsafe, QStringLiteral("_"));
  if (key.isEmpty()) key = QStringLiteral("none");
  const QString base = QStringLiteral("voroveze-%1-%2").arg(static_cast<qulonglong>(::getuid())).arg(key);
  // The runtime folder belongs to the user alone; the shared temporary folder,
  // where anyone may make a socket of any name, is the fallback.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) {
    return QDir(runtime).filePath(base);
  }
  return base;
}

QString SingleInstance::DefaultName() { return NameFor(DisplayOfThisProcess()); }

// Blocks without needing an event loop, up to timeoutMs for each wait. True means that the
// connection was made, not that the lines were acted on.
bool SingleInstance::NotifyRunning(const std::optional<QString>& file, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  QByteArray message = QByteArray(kActivate) + '\n';
  // Base64 keeps a newline within a path from ending the line early.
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
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (server_.listen(name_)) return true;
  // A leftover socket file makes the first listen fail. Removal would also take the name from an
  // instance still running, so NotifyRunning has to be tried before Listen.
  QLocalServer::removeServer(name_);
  return server_.listen(name_);
}

} // namespace vz::shell
