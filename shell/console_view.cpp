#include "shell/console_view.h"

#include <algorithm>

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

#include "console/screen_text.h"
#include "shell/qt_text.h"

namespace vz::shell {

namespace {

// Whether the cursor has moved since the watch began (handling one key). A
// program may be moving it meanwhile: read as any reader beside the writer.
class CursorWatch {
public:
  explicit CursorWatch(const Screen& screen)
      : screen_(screen), column_(Screen::LoadShared(screen.cursorColumn)), row_(Screen::LoadShared(screen.cursorRow)) {}
  bool Moved() const {
    return Screen::LoadShared(screen_.cursorColumn) != column_ || Screen::LoadShared(screen_.cursorRow) != row_;
  }

private:
  const Screen& screen_;
  int column_;
  int row_;
};

// A dropped file is read, never taken: the drop is a copy (or a link), so
// that the source never removes the file as it would after a move. False when
// the source offers neither.
bool TakeAsCopy(QDropEvent& event) {
  for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
    if (event.possibleActions() & action) {
      event.setDropAction(action);
      return true;
    }
  }
  return false;
}

// The first local file wins and further ones are ignored; an empty result means there is none.
QString LocalFileOf(const QMimeData* mime) {
  if (mime == nullptr || !mime->hasUrls()) return {};
  for (const QUrl& url : mime->urls()) {
    if (url.isLocalFile()) return url.toLocalFile();
  }
  return {};
}

} // namespace

ConsoleView::ConsoleView(const ConsoleFont& font, Session& session, WindowServices& services, QWidget* parent)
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
  painter_.SetDeviceRatio(devicePixelRatioF());
}

QRect ConsoleView::CursorCell() const {
  const Screen& screen = session_.screen;
  return painter_.CellRect(size(), Screen::LoadShared(screen.cursorColumn), Screen::LoadShared(screen.cursorRow));
}

void ConsoleView::paintEvent(QPaintEvent* event) {
  painter_.SetDeviceRatio(devicePixelRatioF()); // the window may have moved to another screen
  QPainter painter(this);
  painter_.Paint(painter, size(), event->rect());
  if (!preedit_.isEmpty()) {
    // The composition in the console font over the cursor cell, underlined.
    const QRect cell = CursorCell();
    QFont font = font_.font;
    font.setUnderline(true);
    painter.setFont(font);
    const QRect text(cell.topLeft(), QSize(painter.fontMetrics().horizontalAdvance(preedit_) + 2, cell.height()));
    painter.fillRect(text, Qt::white);
    painter.setPen(Qt::black);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, preedit_);
  }
}

void ConsoleView::keyPressEvent(QKeyEvent* event) {
  const auto virtualKey = VirtualKey(event->key(), event->modifiers());
  if (virtualKey) services_.Press(*virtualKey);
  Keyboard& keyboard = session_.keyboard;
  const std::optional<InputKind> pending = keyboard.InputActive() ? std::optional(keyboard.ActiveKind()) : std::nullopt;
  const Accelerator accelerator = AcceleratorFor(event->key(), event->modifiers(), event->nativeVirtualKey(), pending);
  if (accelerator != Accelerator::None) {
    // Accelerators are the window's: the console sees neither key nor character.
    emit AcceleratorPressed(accelerator);
    return;
  }
  const CursorWatch watch(session_.screen);
  if (virtualKey) keyboard.OnKeyDown(*virtualKey);
  for (const char16_t unit : TypedCharacters(event->key(), event->modifiers(), event->text(), keyboard.ActiveKind())) {
    keyboard.OnChar(unit);
  }
  if (watch.Moved()) keyboard.ShowCursor();
}

void ConsoleView::keyReleaseEvent(QKeyEvent* event) {
  // A held key can repeat as release and press pairs; passing those releases on would make it look
  // let go.
  if (event->isAutoRepeat()) return;
  if (const auto virtualKey = VirtualKey(event->key(), event->modifiers())) { services_.Release(*virtualKey); }
}

void ConsoleView::focusOutEvent(QFocusEvent* event) {
  // Releases that happen elsewhere are never seen: no key counts as held.
  services_.ReleaseAll();
  QWidget::focusOutEvent(event);
}

void ConsoleView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  painter_.SetDeviceRatio(devicePixelRatioF());
  // The text area moved with the new size; so does the composition.
  if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle);
}

void ConsoleView::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  const CursorWatch watch(session_.screen);
  for (const QChar unit : commit) session_.keyboard.OnChar(unit.unicode());
  if (watch.Moved()) session_.keyboard.ShowCursor();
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
  // The input method is told of no text around the cursor, so position 0 in an empty string is
  // consistent.
  case Qt::ImCursorPosition: return 0;
  case Qt::ImSurroundingText: return QString();
  case Qt::ImHints: return static_cast<int>(Qt::ImhNone);
  default: return QWidget::inputMethodQuery(query);
  }
}

void ConsoleView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  ClearSelection();
  int column = 0;
  int row = 0;
  // A press outside the text area leaves -1, and the move and release handlers then ignore the
  // drag. Positions use kMaxScreenSize as the row length, not the present column count, so they
  // keep their meaning when the screen's width changes.
  anchor_ = painter_.CellAt(size(), event->position().toPoint(), column, row) ? row * kMaxScreenSize + column : -1;
}

void ConsoleView::mouseMoveEvent(QMouseEvent* event) {
  if (anchor_ >= 0 && (event->buttons() & Qt::LeftButton)) SelectTo(event->position().toPoint());
}

void ConsoleView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    emit SelectionPasteRequested();
    return;
  }
  if (event->button() == Qt::LeftButton && anchor_ >= 0) {
    SelectTo(event->position().toPoint());
    const int clicked = anchor_;
    anchor_ = -1;
    if (HasSelection()) {
      emit TextSelected(SelectedText());
    } else {
      // A click without a drag: the cursor goes there, as the cursor keys would take it.
      session_.keyboard.PointAt(clicked % kMaxScreenSize, clicked / kMaxScreenSize);
    }
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void ConsoleView::SelectTo(QPoint point) {
  int column = 0;
  int row = 0;
  // Outside the text area the last selection stays, so a drag that leaves the console keeps what
  // it had.
  if (!painter_.CellAt(size(), point, column, row)) return;
  const int here = row * kMaxScreenSize + column;
  if (here == anchor_) {
    ClearSelection(); // a click, or a drag back to where it began
    return;
  }
  // Ordering the two ends lets a drag run backwards: from row 3 back to row 1 selects the same
  // cells as the other way round.
  selectionFirst_ = std::min(anchor_, here);
  selectionLast_ = std::max(anchor_, here);
  painter_.SetSelection(selectionFirst_, selectionLast_);
  update();
}

void ConsoleView::ClearSelection() {
  // Without a selection there is nothing to repaint, so an ordinary click costs no update.
  if (!HasSelection()) return;
  selectionFirst_ = 0;
  selectionLast_ = -1;
  painter_.SetSelection(selectionFirst_, selectionLast_);
  update();
}

QString ConsoleView::SelectedText() const {
  if (!HasSelection()) return {};
  return ToQString(vz::SelectedText(session_.screen, selectionFirst_, selectionLast_));
}

void ConsoleView::dragEnterEvent(QDragEnterEvent* event) {
  if (!LocalFileOf(event->mimeData()).isEmpty() && TakeAsCopy(*event)) event->accept();
}

void ConsoleView::dragMoveEvent(QDragMoveEvent* event) {
  if (!LocalFileOf(event->mimeData()).isEmpty() && TakeAsCopy(*event)) event->accept();
}

void ConsoleView::dropEvent(QDropEvent* event) {
  const QString path = LocalFileOf(event->mimeData());
  if (path.isEmpty() || !TakeAsCopy(*event)) return;
  event->accept();
  emit FileDropped(path);
}

} // namespace vz::shell
