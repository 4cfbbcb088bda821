// One voroveZE per user and display: the first window listens on a local
// socket; a later start on the same display finds it there, asks it to come to
// the front, hands over the file it was given, and ends.
//
// The conversation is one connection of newline-ended lines, at most
// kMaxMessageBytes in all: "activate", then optionally "run " and the file's
// absolute path in base64 of its UTF-8.
#pragma once

#include <optional>

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace vz::shell {

class SingleInstance final : public QObject {
  Q_OBJECT
public:
  static constexpr qsizetype kMaxMessageBytes = 64 * 1024;

  explicit SingleInstance(QString name, QObject* parent = nullptr);

  // The socket of this user's voroveZE on the display named by `display` (the
  // DISPLAY or WAYLAND_DISPLAY value; ":0" and ":0.0" are the same display), in
  // PrivateFolder(); empty when there is none.
  static QString NameFor(const QString& display);
  // NameFor the display this process shows on.
  static QString DefaultName();
  // A folder only this user may enter: the runtime folder (XDG_RUNTIME_DIR), or
  // else voroveze-UID in the temporary folder, made with mode 0700 if missing.
  // Either is used only when it is a folder itself (not a link), owned by this
  // user and closed to all others; a folder another user made first is not.
  // Empty when neither is.
  static QString PrivateFolder();

  // Tells a running instance to come forward and, with a file, to run it; true
  // when one answered. A relative file name is taken from the current folder.
  // An instance of another user is told nothing.
  bool NotifyRunning(const std::optional<QString>& file = std::nullopt, int timeoutMs = 1000);
  // Becomes the running instance: listens for later starts (a socket left by a
  // crashed instance is taken over); connections of other users are dropped
  // unread. False when listening failed.
  bool Listen();

signals:
  void ActivationRequested();
  void FileHandedOver(const QString& path);

private:
  void HandleLine(const QByteArray& line);

  QString name_;
  QLocalServer server_;
};

} // namespace vz::shell
