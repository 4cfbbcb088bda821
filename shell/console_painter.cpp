/*
 * Draws the screen model into a client area and finds the cell under a point. The geometry starts
 * at Scale: the client divided by that factor is the layout, the text area is placed inside the
 * layout, and ToClient carries layout rectangles back to client pixels. Paint sets the same
 * mapping on the painter and hands an unscaled layout to PaintLayout, which lays bands, then the
 * graphics picture, then cells. The screen's size is read anew at each call, so a changed size
 * needs no notice here. Cells pass through two stores: finished cell pictures, and below them the
 * laid-out glyphs they are drawn from.
 */
#include "shell/console_painter.h"

#include <algorithm>
#include <cmath>

#include "console/glyph.h"

namespace vz::shell {

namespace {

bool ShowsNothing(char16_t glyph) {
  // Blanks need only their background; a lone surrogate half has no glyph.
  return glyph == 0 || glyph == u' ' || glyph == u'\u3000' || (glyph >= 0xD800 && glyph <= 0xDFFF);
}

// An edge that the text area reaches or passes gives a band of zero or negative size, which is
// skipped here.
void Fill(QPainter& painter, const Rect& rect, const QColor& colour) {
  if (rect.Width() > 0 && rect.Height() > 0) painter.fillRect(ToQRect(rect), colour);
}

} // namespace

QSize ConsolePainter::TextSize() const {
  return QSize(Screen::LoadShared(screen_.columns) * font_.cellWidth,
               Screen::LoadShared(screen_.rows) * font_.cellHeight);
}

// A factor below 1 truncates to 0 and is raised to 1.
int ConsolePainter::Zoom(QSize client) const { return std::max(1, static_cast<int>(Scale(client))); }

// With a text area of 400 x 300, a client of 1000 x 650 gives min(2, 2) = 2. A client of 300 x 300
// at device ratio 2 gives a whole factor of 0, so the fit of 0.75 is used, being above the floor
// of 1 / 2.
qreal ConsolePainter::Scale(QSize client) const {
  const QSize text = TextSize();
  // A screen without cells would otherwise divide by zero below.
  if (text.width() <= 0 || text.height() <= 0) return 1;
  const int whole = std::min(client.width() / text.width(), client.height() / text.height());
  if (whole >= 1 || deviceRatio_ <= 1) return std::max(1, whole);
  const qreal fit = std::min(qreal(client.width()) / text.width(), qreal(client.height()) / text.height());
  return std::max(fit, 1 / deviceRatio_);
}

// Truncation keeps layout times scale within the client: 1001 pixels at factor 3 give 333 layout
// pixels, with 2 client pixels left over.
QSize ConsolePainter::LayoutSize(QSize client, qreal scale) const {
  return QSize(static_cast<int>(client.width() / scale), static_cast<int>(client.height() / scale));
}

// Half of what LayoutSize leaves over: 1001 - 333 * 3 = 2, so the layout starts at 1.
QPoint ConsolePainter::LayoutOrigin(QSize client, qreal scale) const {
  const QSize layout = LayoutSize(client, scale);
  return QPoint(static_cast<int>((client.width() - layout.width() * scale) / 2),
                static_cast<int>((client.height() - layout.height() * scale) / 2));
}

QRect ConsolePainter::ToClient(QSize client, const QRect& layoutRect) const {
  const qreal scale = Scale(client);
  // At factor 1 the layout is the client itself with origin 0, so nothing needs mapping.
  if (scale == 1) return layoutRect;
  // Every client pixel the rectangle touches.
  return QRectF(QPointF(LayoutOrigin(client, scale)) + QPointF(layoutRect.topLeft()) * scale,
                QSizeF(layoutRect.size()) * scale)
      .toAlignedRect();
}

Rect ConsolePainter::TextArea(QSize client) const { return LayoutTextArea(LayoutSize(client, Scale(client))); }

Rect ConsolePainter::LayoutTextArea(QSize layout) const {
  return TextAreaRect(layout.width(), layout.height(), Screen::LoadShared(screen_.columns),
                      Screen::LoadShared(screen_.rows), font_.cellWidth, font_.cellHeight);
}

QRect ConsolePainter::CellRect(QSize client, int column, int row) const {
  return ToClient(client, ToQRect(vz::CellRect(TextArea(client), column, row, font_.cellWidth, font_.cellHeight)));
}

QRect ConsolePainter::RowsRect(QSize client, int firstRow, int lastRow) const {
  const Rect area = TextArea(client);
  // Both rows are included, so rows 2 to 4 are three cells high.
  return ToClient(client, QRect(area.left, area.top + firstRow * font_.cellHeight, area.Width(),
                                (lastRow - firstRow + 1) * font_.cellHeight));
}

QRect ConsolePainter::GraphicsRect(QSize client) const {
  const auto lock = plane_.Lock();
  if (!plane_.IsOpen()) return {};
  return ToClient(client, ToQRect(GraphicsArea(TextArea(client), screen_.graphicsRows, font_.cellHeight)));
}

// The inverse of CellRect. When it returns false, column and row keep the values the caller gave
// them.
bool ConsolePainter::CellAt(QSize client, QPoint point, int& column, int& row) const {
  const qreal scale = Scale(client);
  const QPoint origin = LayoutOrigin(client, scale);
  const QPoint layoutPoint(static_cast<int>((point.x() - origin.x()) / scale),
                           static_cast<int>((point.y() - origin.y()) / scale));
  const Rect area = TextArea(client);
  // The origin is tested on the point itself because the casts above truncate towards zero: one
  // pixel left of the origin at factor 3 is -1/3, which would pass for layout pixel 0. The cell
  // sizes are tested before they divide.
  if (point.x() < origin.x() || point.y() < origin.y() || layoutPoint.x() < area.left || layoutPoint.y() < area.top ||
      layoutPoint.x() >= area.right || layoutPoint.y() >= area.bottom || font_.cellWidth <= 0 ||
      font_.cellHeight <= 0) {
    return false;
  }
  column = (layoutPoint.x() - area.left) / font_.cellWidth;
  row = (layoutPoint.y() - area.top) / font_.cellHeight;
  return true;
}

void ConsolePainter::Paint(QPainter& painter, QSize client, const QRect& exposed) {
  const qreal scale = Scale(client);
  if (scale == 1) {
    PaintLayout(painter, client, exposed, 1);
    return;
  }
  // What the scaled layout does not reach (less than one layout pixel's worth
  // of client pixels at the edges) is band.
  painter.fillRect(exposed, kBandQColour);
  const QSize layout = LayoutSize(client, scale);
  const QPoint origin = LayoutOrigin(client, scale);
  // The exposed rectangle goes back into layout pixels, rounded outwards so that a partly exposed
  // layout pixel is drawn whole. At factor 2 and origin 0, exposed columns 5 to 8 give 2.5 and
  // 4.5, widened to 2 and 5. The added point makes up for bottomRight lying inside the rectangle.
  const QPointF from = QPointF(exposed.topLeft() - origin) / scale;
  const QPointF to = QPointF(exposed.bottomRight() - origin + QPoint(1, 1)) / scale;
  const QRect layoutExposed = QRect(QPoint(std::max(0, static_cast<int>(std::floor(from.x()))),
                                           std::max(0, static_cast<int>(std::floor(from.y())))),
                                    QPoint(static_cast<int>(std::ceil(to.x())), static_cast<int>(std::ceil(to.y()))))
                                  .intersected(QRect(QPoint(0, 0), layout));
  if (layoutExposed.isEmpty()) return;
  // The view goes on drawing the composition with this painter in client pixels, so the transform
  // must not outlive this call.
  painter.save();
  painter.translate(origin);
  painter.scale(scale, scale);
  PaintLayout(painter, layout, layoutExposed, scale);
  painter.restore();
}

// The unscaled picture of a client of this size; the painter's transform scales it.
void ConsolePainter::PaintLayout(QPainter& painter, QSize client, const QRect& exposed, qreal scale) {
  // The erase: what the paint below does not cover shows the background colour.
  painter.fillRect(exposed, ToQColor(Screen::LoadShared(screen_.background)));

  const Rect area = LayoutTextArea(client);
  const int width = client.width();
  const int height = client.height();
  // The side bands take the full height; those above and below fill only the width between them.
  Fill(painter, Rect{0, 0, area.left, height}, kBandQColour);
  Fill(painter, Rect{area.right, 0, width, height}, kBandQColour);
  Fill(painter, Rect{area.left, 0, area.right, area.top}, kBandQColour);
  Fill(painter, Rect{area.left, area.bottom, area.right, height}, kBandQColour);

  // Stays 0 without an open plane, so the cells then begin at the top row; otherwise the plane's
  // rows are left to the picture.
  int firstTextRow = 0;
  {
    // The lock lasts until the picture is drawn and is released before the cells, which do not
    // read the plane.
    const auto lock = plane_.Lock();
    if (plane_.IsOpen()) {
      firstTextRow = screen_.graphicsRows;
      const Rect graphics = GraphicsArea(area, firstTextRow, font_.cellHeight);
      if (ToQRect(graphics).intersects(exposed)) PaintPicture(painter, graphics);
    }
  }
  PaintCells(painter, area, firstTextRow, exposed, scale);
}

// Called with the plane locked.
void ConsolePainter::PaintPicture(QPainter& painter, const Rect& area) {
  const int width = plane_.Width();
  const int height = plane_.Height();
  const PictureFit fit = GraphicsFitRect(area, width, height);
  for (const Rect& band : MarginBands(fit.picture, area)) Fill(painter, band, kBandQColour);
  // With a zero factor there is no picture to draw, and the bands are all that appears.
  if (fit.scaleX == 0 || fit.scaleY == 0) return;

  // The image is kept between paints and replaced only when the plane's size changes; the loop
  // below rewrites every pixel, so old content never shows.
  if (picture_.width() != width || picture_.height() != height) {
    picture_ = QImage(width, height, QImage::Format_RGB32);
  }
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(picture_.scanLine(y));
    const std::size_t row = static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const Colour c = plane_.SharedPixel(row + x);
      // Colour holds red in its lowest byte while QRgb holds blue there: 0x0000FF becomes
      // 0xFFFF0000.
      line[x] = qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
    }
  }
  // Whole-number factors and no smoothing: every pixel becomes one solid block.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(ToQRect(fit.picture), picture_);
}

void ConsolePainter::PaintCells(QPainter& painter, const Rect& area, int firstRow, const QRect& exposed, qreal scale) {
  const int cw = font_.cellWidth;
  const int ch = font_.cellHeight;
  if (cw <= 0 || ch <= 0) return;
  // Clamping keeps each column below kMaxScreenSize, the row stride that the selection positions
  // rely on.
  const int columns = std::clamp(Screen::LoadShared(screen_.columns), 0, kMaxScreenSize);
  const int rows = std::clamp(Screen::LoadShared(screen_.rows), 0, kMaxScreenSize);
  // Only the cells that meet the exposed rectangle.
  const int rowFrom = std::max(firstRow, (exposed.top() - area.top) / ch);
  const int rowTo = std::min(rows - 1, (exposed.bottom() - area.top) / ch);
  const int columnFrom = std::max(0, (exposed.left() - area.left) / cw);
  const int columnTo = std::min(columns - 1, (exposed.right() - area.left) / cw);
  const bool blinkOn = screen_.blinkOn;
  const int blinkRow = Screen::LoadShared(screen_.blinkRow);
  const int blinkColumn = screen_.blinkColumn;

  // Glyphs are drawn at the resolution they are shown in, the scale included.
  const qreal ratio = (painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1) * scale;
  for (int row = rowFrom; row <= rowTo; ++row) {
    const int top = area.top + row * ch;
    for (int column = columnFrom; column <= columnTo; ++column) {
      const int index = Screen::CellIndex(column, row);
      Colour fg = Screen::LoadShared(screen_.cellForeground[index]);
      Colour bg = Screen::LoadShared(screen_.cellBackground[index]);
      if (blinkOn && row == blinkRow && column == blinkColumn) std::swap(fg, bg);
      const int position = row * kMaxScreenSize + column;
      // A second swap undoes the first, so the blinking cell stands out inside a selection by
      // showing its plain colours.
      if (position >= selectionFirst_ && position <= selectionLast_) std::swap(fg, bg);
      const QRect cell(area.left + column * cw, top, cw, ch);
      const char16_t glyph = MapGlyph(Screen::LoadShared(screen_.cellChar[index]));
      if (ShowsNothing(glyph)) {
        painter.fillRect(cell, ToQColor(bg));
      } else {
        // The picture's own pixel ratio cancels the painter's scale: a cell 16 wide at scale 2 on
        // a display of ratio 1.5 is a picture 48 pixels wide, shown on exactly 48 device pixels.
        painter.drawImage(cell.topLeft(), CellPicture(glyph, fg, bg, ratio));
      }
    }
  }
}

// The reference holds until a later call clears the collection, so the caller draws the picture
// before asking for the next.
const QImage& ConsolePainter::CellPicture(char16_t glyph, Colour foreground, Colour background, qreal ratio) {
  // A program that keeps changing colours starts the collection afresh now and
  // then; so does a change of scale, which makes every picture another size.
  if (ratio != cellsRatio_ || cellsBytes_ >= kMaxCellPictureBytes) {
    cells_.clear();
    cellsBytes_ = 0;
    cellsRatio_ = ratio;
  }
  // Glyph in bits 0 to 15, foreground in 16 to 39, background in 40 to 63. The masks keep a
  // colour's upper byte from spilling into its neighbour; 'A' in white on black is
  // 0x000000FFFFFF0041.
  const std::uint64_t key =
      std::uint64_t{glyph} | std::uint64_t{foreground & 0xFFFFFF} << 16 | std::uint64_t{background & 0xFFFFFF} << 40;
  auto found = cells_.find(key);
  if (found != cells_.end()) return found->second;
  QImage picture(QSize(font_.cellWidth, font_.cellHeight) * ratio, QImage::Format_RGB32);
  picture.setDevicePixelRatio(ratio);
  picture.fill(ToQColor(background));
  {
    // The painter must end before the image is moved into the collection, hence the inner block.
    QPainter cellPainter(&picture);
    cellPainter.setFont(font_.font);
    cellPainter.setPen(ToQColor(foreground));
    cellPainter.drawStaticText(QPointF(0, 0), Glyph(glyph));
  }
  cellsBytes_ += static_cast<std::size_t>(picture.sizeInBytes());
  return cells_.emplace(key, std::move(picture)).first->second;
}

// Laid-out glyphs depend on neither colour nor scale, so they survive when the cell pictures are
// cleared.
const QStaticText& ConsolePainter::Glyph(char16_t glyph) {
  auto found = glyphs_.find(glyph);
  if (found != glyphs_.end()) return found->second;
  QStaticText text{QString(QChar(glyph))};
  text.setTextFormat(Qt::PlainText);
  text.setPerformanceHint(QStaticText::AggressiveCaching);
  // Prepared with the same font that CellPicture sets on its painter; with another font Qt would
  // lay the text out again when drawing.
  text.prepare(QTransform(), font_.font);
  return glyphs_.emplace(glyph, std::move(text)).first->second;
}

} // namespace vz::shell
