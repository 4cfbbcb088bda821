// The console's widget: the client area of the main window. Paints the screen
// model, turns key presses, releases and input-method commits into the
// keyboard logic's key-down and character messages (keeping the key state
// table), places the input method at the cursor cell, and reports the window
// commands that keys, the middle button and drops ask for.
#pragma once

#include <QWidget>

#include "control/session.h"
#include "shell/console_font.h"
#include "shell/console_painter.h"
#include "shell/key_map.h"
#include "shell/window_services.h"

namespace vz::shell {

inline constexpr int kClientWidth = 480;
inline constexpr int kClientHeight = 536;

class ConsoleView final : public QWidget {
  Q_OBJECT
public:
  ConsoleView(const ConsoleFont& font, Session& session, WindowServices& services, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {kClientWidth, kClientHeight}; }
  // A quarter of the handheld's client each way: the window is never made so
  // small that the console and the soft keys are lost.
  QSize minimumSizeHint() const override { return {kClientWidth / 4, kClientHeight / 4}; }
  ConsolePainter& Painter() { return painter_; }
  const ConsoleFont& Font() const { return font_; }
  QRect CursorCell() const;
  // The factor the console is enlarged by at the view's present size.
  int Zoom() const { return painter_.Zoom(size()); }
  // The text of the cells selected with the mouse: rows in order, a line end
  // after each row that does not continue, trailing blanks of such rows left
  // out; empty when nothing is selected.
  QString SelectedText() const;
  bool HasSelection() const { return selectionLast_ >= selectionFirst_; }
  void ClearSelection();

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
  void AcceleratorPressed(vz::shell::Accelerator accelerator);
  // A mouse drag has selected console text (for the primary selection).
  void TextSelected(const QString& text);
  void SelectionPasteRequested();
  void FileDropped(const QString& path);

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool focusNextPrevChild(bool) override { return false; } // Tab is a key of the console

private:
  const ConsoleFont& font_;
  Session& session_;
  WindowServices& services_;
  ConsolePainter painter_;
  QString preedit_; // the input method's composition, shown at the cursor cell
  // The mouse selection, as cell positions row * kMaxScreenSize + column.
  void SelectTo(QPoint point);
  int anchor_ = -1; // where the drag began; -1: no drag
  int selectionFirst_ = 0;
  int selectionLast_ = -1;
};

} // namespace vz::shell
