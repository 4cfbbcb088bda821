// One voroveZE per user: the first window listens on a local socket; a later
// start finds it there, asks it to come to the front and ends.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace vz::shell {

class SingleInstance final : public QObject {
  Q_OBJECT
public:
  explicit SingleInstance(QString name, QObject* parent = nullptr);

  // The socket name of this user's voroveZE.
  static QString DefaultName();

  // Tells a running instance to come forward; true when one answered.
  bool NotifyRunning(int timeoutMs = 1000);
  // Becomes the running instance: listens for later starts (a socket left by a
  // crashed instance is taken over). False when listening failed.
  bool Listen();

signals:
  void ActivationRequested();

private:
  QString name_;
  QLocalServer server_;
};

} // namespace vz::shell
