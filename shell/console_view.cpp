#include "shell/console_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QUrl>

namespace vz::shell {

namespace {

QString LocalFileOf(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return {};
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return {};
}

} // namespace

ConsoleView::ConsoleView(const ConsoleFont& font, Session& session, WindowServices& services,
                         QWidget* parent)
    : QWidget(parent),
      font_(font),
      session_(session),
      services_(services),
      painter_(font, session.screen, session.plane) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_InputMethodEnabled);
  setFocusPolicy(Qt::StrongFocus);
  setAcceptDrops(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QRect ConsoleView::CursorCell() const {
  const Screen& screen = session_.screen;
  return painter_.CellRect(size(), Screen::LoadShared(screen.cursorColumn),
                           Screen::LoadShared(screen.cursorRow));
}

void ConsoleView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter_.Paint(painter, size(), event->rect());
  if (!preedit_.isEmpty()) {
    // The composition in the console font over the cursor cell, underlined.
    const QRect cell = CursorCell();
    QFont font = font_.font;
    font.setUnderline(true);
    painter.setFont(font);
    const QRect text(cell.topLeft(), QSize(painter.fontMetrics().horizontalAdvance(preedit_) + 2,
                                           cell.height()));
    painter.fillRect(text, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, preedit_);
  }
}

void ConsoleView::keyPressEvent(QKeyEvent* event) {
  const auto virtualKey = VirtualKey(event->key(), event->modifiers());
  if (virtualKey) services_.Press(*virtualKey);
  const Accelerator accelerator = AcceleratorFor(event->key(), event->modifiers());
  if (accelerator != Accelerator::None) {
    // Accelerators are the window's: the console sees neither key nor character.
    emit AcceleratorPressed(accelerator);
    return;
  }
  Keyboard& keyboard = session_.keyboard;
  if (virtualKey) keyboard.OnKeyDown(*virtualKey);
  for (const char16_t unit : TypedCharacters(event->key(), event->modifiers(), event->text())) {
    keyboard.OnChar(unit);
  }
}

void ConsoleView::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;
  if (const auto virtualKey = VirtualKey(event->key(), event->modifiers())) {
    services_.Release(*virtualKey);
  }
}

void ConsoleView::focusOutEvent(QFocusEvent* event) {
  // Releases that happen elsewhere are never seen: no key counts as held.
  services_.ReleaseAll();
  QWidget::focusOutEvent(event);
}

void ConsoleView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The text area moved with the new size; so does the composition.
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void ConsoleView::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  for (const QChar unit : commit) session_.keyboard.OnChar(unit.unicode());
  if (preedit_ != event->preeditString()) {
    preedit_ = event->preeditString();
    update();
  }
  event->accept();
}

QVariant ConsoleView::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled: return true;
    case Qt::ImCursorRectangle: return CursorCell();
    case Qt::ImFont: return font_.font;
    case Qt::ImCursorPosition: return 0;
    case Qt::ImSurroundingText: return QString();
    case Qt::ImHints: return static_cast<int>(Qt::ImhNone);
    default: return QWidget::inputMethodQuery(query);
  }
}

void ConsoleView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    emit SelectionPasteRequested();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void ConsoleView::dragEnterEvent(QDragEnterEvent* event) {
  if (!LocalFileOf(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void ConsoleView::dropEvent(QDropEvent* event) {
  const QString path = LocalFileOf(event->mimeData());
  if (path.isEmpty()) return;
  event->acceptProposedAction();
  emit FileDropped(path);
}

} // namespace vz::shell
