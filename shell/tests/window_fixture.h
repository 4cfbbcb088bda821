// Helpers shared by the window tests: a started window, typing with real key
// events, waiting for the interpreter's next line request, reading rows of the
// screen model and cells of a grab.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "shell/main_window.h"

namespace vz::shell::testing {

inline QString RowText(const Screen& screen, int row) {
  QString text;
  for (int column = 0; column < Screen::LoadShared(screen.columns); ++column) {
    // The interpreter thread may be writing the cells: read as a painter does.
    const char16_t unit = Screen::LoadShared(screen.cellChar[Screen::CellIndex(column, row)]);
    text += QChar(unit == 0 ? u' ' : unit);
  }
  while (text.endsWith(u' ')) text.chop(1);
  return text;
}

inline QString ScreenText(const Screen& screen) {
  QString text;
  for (int row = 0; row < Screen::LoadShared(screen.rows); ++row) text += RowText(screen, row) + u'\n';
  return text;
}

// The row that holds exactly this text, or -1.
inline int FindRow(const Screen& screen, const QString& text, int from = 0) {
  for (int row = from; row < Screen::LoadShared(screen.rows); ++row) {
    if (RowText(screen, row) == text) return row;
  }
  return -1;
}

inline bool WaitingForLine(MainWindow& window) {
  const Keyboard& keyboard = window.GetSession().keyboard;
  return keyboard.InputActive() && keyboard.ActiveKind() == InputKind::Line;
}

// A shown window whose interpreter waits for its first line.
inline std::unique_ptr<MainWindow> StartWindow() {
  auto window = std::make_unique<MainWindow>();
  window->show();
  window->Start();
  if (!QTest::qWaitFor([&] { return WaitingForLine(*window); }, 5000)) return nullptr;
  return window;
}

// Types the text with key events on the console view, then Enter.
inline void TypeLine(MainWindow& window, const QString& text) {
  QTest::keyClicks(window.View(), text);
  QTest::keyClick(window.View(), Qt::Key_Return);
}

// Types a line and waits until the interpreter asks for the next one.
[[nodiscard]] inline bool Enter(MainWindow& window, const QString& text, int timeoutMs = 5000) {
  TypeLine(window, text);
  return QTest::qWaitFor([&] { return WaitingForLine(window); }, timeoutMs);
}

// Waits until a row below `below` reads `text` and the interpreter asks for a line.
[[nodiscard]] inline bool WaitForRow(MainWindow& window, const QString& text, int below = 0, int timeoutMs = 5000) {
  return QTest::qWaitFor(
      [&] { return FindRow(window.GetSession().screen, text, below + 1) > below && WaitingForLine(window); },
      timeoutMs);
}

// Waits until a running program has printed the line `text` and the cursor
// stands at the start of the row below it: from then on a program that loops
// without printing holds the cursor still. A direct line clears a break asked
// for before it runs, so a test that breaks a program waits for this first.
[[nodiscard]] inline bool RunningPastPrint(MainWindow& window, const QString& text, int timeoutMs = 5000) {
  const Screen& screen = window.GetSession().screen;
  return QTest::qWaitFor(
      [&] {
        const int row = Screen::LoadShared(screen.cursorRow);
        return Screen::LoadShared(screen.cursorColumn) == 0 && row > 0 && RowText(screen, row - 1) == text;
      },
      timeoutMs);
}

// The pixels of one cell of the console view in a grab of it.
inline QImage CellImage(MainWindow& window, const QImage& grab, int column, int row) {
  return grab.copy(window.View()->Painter().CellRect(window.View()->size(), column, row));
}

inline QImage GrabView(MainWindow& window) {
  return window.View()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline int CountColour(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  }
  return count;
}

// Runs `answer` on the next modal dialog as soon as it is shown.
template <typename Dialog, typename Answer>
inline void AnswerNextDialog(Answer answer) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
    if (auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      answer(dialog);
    }
  });
  poll->start(10);
}

// Drops a file on the console as a file manager does; false when the view
// refused to take it.
[[nodiscard]] inline bool DropFile(MainWindow& window, const QString& path) {
  QMimeData mime;
  mime.setUrls({QUrl::fromLocalFile(path)});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.View(), &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(window.View(), &drop);
  return true;
}

// Waits for the window's question before it replaces a changed program and
// answers it with `button` (Save, Discard or Cancel); false when none came.
[[nodiscard]] inline bool AnswerChangedQuestion(MainWindow& window, QMessageBox::StandardButton button,
                                                int timeoutMs = 5000) {
  QMessageBox* box = nullptr;
  const auto shown = [&] {
    for (QMessageBox* candidate : window.findChildren<QMessageBox*>(QStringLiteral("changedProgram"))) {
      if (candidate->isVisible()) box = candidate;
    }
    return box != nullptr;
  };
  if (!QTest::qWaitFor(shown, timeoutMs)) return false;
  box->button(button)->click();
  return true;
}

// Whether the question about a changed program is open.
inline bool ChangedQuestionOpen(MainWindow& window) {
  const auto boxes = window.findChildren<QMessageBox*>(QStringLiteral("changedProgram"));
  return std::any_of(boxes.begin(), boxes.end(), [](const QMessageBox* box) { return box->isVisible(); });
}

// Chooses `path` in the next file dialog as a user types it: the folder, then
// the name in the dialog's name field; accepts the dialog once it reports
// exactly that choice. After five seconds without it the dialog is rejected
// instead, so a test never hangs on an open dialog. `inspect`, when given, sees
// the dialog first, as it was opened.
inline void ChooseInNextFileDialog(const QString& path, std::function<void(QFileDialog*)> inspect = nullptr) {
  AnswerNextDialog<QFileDialog>([path, inspect](QFileDialog* dialog) {
    if (inspect) inspect(dialog);
    dialog->setDirectory(QFileInfo(path).path());
    auto* poll = new QTimer(dialog);
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, dialog, [dialog, poll, path, waited] {
      // A dialog with a default suffix reports the name with it.
      const QStringList chosen = dialog->selectedFiles();
      const bool suffixed =
          !dialog->defaultSuffix().isEmpty() && chosen == QStringList{path + u'.' + dialog->defaultSuffix()};
      if (chosen == QStringList{path} || suffixed) {
        poll->stop();
        static_cast<QDialog*>(dialog)->accept();
        return;
      }
      if (++*waited > 500) {
        poll->stop();
        qWarning() << "file dialog choice not taken:" << dialog->selectedFiles() << "wanted" << path;
        dialog->reject();
        return;
      }
      if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        name->setText(QFileInfo(path).fileName());
      }
    });
    poll->start(10);
  });
}

// How much slower than a plain build this one runs: sanitizers stretch the
// time limits of the tests that measure latency.
#if defined(__SANITIZE_THREAD__)
inline constexpr int kSlowdown = 10;
#elif defined(__SANITIZE_ADDRESS__)
inline constexpr int kSlowdown = 3;
#else
inline constexpr int kSlowdown = 1;
#endif

} // namespace vz::shell::testing
