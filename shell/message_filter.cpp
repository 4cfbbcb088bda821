/*
 * Puts a filter in front of the Qt message handler found at install time, dropping warnings that
 * begin with one fixed phrase.
 */
#include "shell/message_filter.h"

#include <cstdio>

#include <QString>
#include <QtGlobal>

namespace vz::shell {

namespace {

QtMessageHandler& PreviousHandler() {
  static QtMessageHandler handler = nullptr;
  return handler;
}

void FilterMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support"))) { return; }
  if (const QtMessageHandler previous = PreviousHandler()) {
    previous(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  }
}

} // namespace

void InstallMessageFilter() {
  // A second install would get FilterMessage back as the previous handler, and it would then call
  // itself without end.
  if (PreviousHandler() != nullptr) return;
  PreviousHandler() = qInstallMessageHandler(FilterMessage);
}

} // namespace vz::shell
