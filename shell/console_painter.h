// Paints the console as the window shows it: the gray bands around the centred
// text area, the graphics plane enlarged in the top rows with its gray margins,
// and every visible cell opaque in its colours with its full-width glyph, the
// blink cell inverted while the blink is on. Reads the screen's shared fields
// with Screen::LoadShared, the plane's pixels only under the plane's lock. UI thread only.
//
// Zoom: a client area large enough to hold the text area k times over in both
// directions (k a whole number) shows the whole picture enlarged k times, centred:
// the layout is that of a client k times smaller, every pixel of it a k x k block
// (text is drawn at the finer resolution). Below twice the text area the factor
// is 1, and the picture is exactly the unzoomed one. A client too small for the
// text area on a display of several device pixels per pixel (a scaled desktop)
// shows the picture made smaller until it fits, but never below one device pixel
// per pixel of the layout; at one device pixel per pixel nothing shrinks and the
// edges are cut off. Every rectangle given out is in the client's own pixels.
#pragma once

#include <cstdint>
#include <unordered_map>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStaticText>

#include "console/geometry.h"
#include "console/graphics_plane.h"
#include "console/screen.h"
#include "shell/console_font.h"

namespace vz::shell {

inline QColor ToQColor(Colour colour) {
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}
inline QRect ToQRect(const Rect& rect) { return QRect(rect.left, rect.top, rect.Width(), rect.Height()); }

inline const QColor kBandQColour = ToQColor(kBandColour);

class ConsolePainter {
public:
  // The most the pictures of cells kept for painting may take: every glyph of a
  // screen in a few colours at several times the size.
  static constexpr std::size_t kMaxCellPictureBytes = 32 * 1024 * 1024;

  ConsolePainter(const ConsoleFont& font, Screen& screen, GraphicsPlane& plane)
      : font_(font), screen_(screen), plane_(plane) {}

  // The whole-number factor the picture is enlarged by in a client of this size
  // (1 when it is made smaller).
  int Zoom(QSize client) const;
  // The factor the picture is shown at: Zoom, or below 1 when it is made smaller.
  qreal Scale(QSize client) const;
  // Device pixels per pixel of the client (the display's scaling); 1 until set.
  void SetDeviceRatio(qreal ratio) { deviceRatio_ = ratio > 0 ? ratio : 1; }
  // The unzoomed text area's size: the screen's columns and rows of cells.
  QSize TextSize() const;
  // Cells shown inverted as a selection: positions row * kMaxScreenSize + column
  // from first to last, in reading order; an empty range selects nothing.
  void SetSelection(int first, int last) {
    selectionFirst_ = first;
    selectionLast_ = last;
  }
  // The text area in a client area of this size, as the screen stands now, in the
  // unzoomed layout (the client's own pixels at factor 1).
  Rect TextArea(QSize client) const;
  // The cell under a point of the client, or false outside the text area.
  bool CellAt(QSize client, QPoint point, int& column, int& row) const;
  // The rectangle of one cell, and of the rows first..last (text area wide).
  QRect CellRect(QSize client, int column, int row) const;
  QRect RowsRect(QSize client, int firstRow, int lastRow) const;
  // The top rows of the text area given to the graphics plane (empty without one).
  QRect GraphicsRect(QSize client) const;

  // Paints what lies in `exposed` of a client area of `client` size.
  void Paint(QPainter& painter, QSize client, const QRect& exposed);
  // The bytes the kept pictures of cells take now: at most kMaxCellPictureBytes
  // and one picture more.
  std::size_t CellPictureBytes() const { return cellsBytes_; }

private:
  // The unscaled layout's size and where it starts in the client.
  QSize LayoutSize(QSize client, qreal scale) const;
  QPoint LayoutOrigin(QSize client, qreal scale) const;
  QRect ToClient(QSize client, const QRect& layoutRect) const;
  Rect LayoutTextArea(QSize layout) const;
  void PaintLayout(QPainter& painter, QSize layout, const QRect& exposed, qreal scale);
  void PaintPicture(QPainter& painter, const Rect& area);
  void PaintCells(QPainter& painter, const Rect& textArea, int firstRow, const QRect& exposed, qreal scale);
  const QStaticText& Glyph(char16_t glyph);
  // The picture of one cell: a glyph in its colours, drawn once and kept.
  const QImage& CellPicture(char16_t glyph, Colour foreground, Colour background, qreal ratio);

  const ConsoleFont& font_;
  Screen& screen_;
  GraphicsPlane& plane_;
  QImage picture_;
  std::unordered_map<char16_t, QStaticText> glyphs_;
  std::unordered_map<std::uint64_t, QImage> cells_;
  std::size_t cellsBytes_ = 0; // the pictures' pixels, all of cells_
  qreal cellsRatio_ = 1;
  qreal deviceRatio_ = 1;
  int selectionFirst_ = 0;
  int selectionLast_ = -1;
};

} // namespace vz::shell
