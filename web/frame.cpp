/*
 * Turns the character screen and graphics plane into a FrameRecord that lists what needs painting.
 * Build takes the surface's change flags, compares the layout with the last one, and on a
 * difference places everything anew and repaints all; otherwise it copies the picture and collects
 * cells only when flagged. The record points into picture_ and cells_, so it must be used before
 * the next Build, which refills them.
 */
#include "web/frame.h"

#include <algorithm>

#include "console/glyph.h"

namespace vz::web {

FrameBuilder::Layout FrameBuilder::CurrentLayout() {
  Layout layout;
  // Clamped so that row * kMaxScreenSize + column, the index into shown_, stays distinct for each
  // cell.
  layout.columns = std::clamp(Screen::LoadShared(screen_.columns), 0, kMaxScreenSize);
  layout.rows = std::clamp(Screen::LoadShared(screen_.rows), 0, kMaxScreenSize);
  layout.rotated = services_.Rotated();
  const auto lock = plane_.Lock();
  if (plane_.IsOpen()) {
    layout.graphicsRows = screen_.graphicsRows;
    layout.planeWidth = plane_.Width();
    layout.planeHeight = plane_.Height();
  }
  return layout;
}

void FrameBuilder::PlaceLayout(const Layout& layout) {
  const int width = layout.rotated ? kClientHeight : kClientWidth;
  const int height = layout.rotated ? kClientWidth : kClientHeight;
  record_.clientWidth = width;
  record_.clientHeight = height;
  record_.cellWidth = kCellSize;
  record_.cellHeight = kCellSize;
  textArea_ = TextAreaRect(width, height, layout.columns, layout.rows, kCellSize, kCellSize);
  const Rect& area = textArea_;
  // The side bands run the full height and the top and bottom ones only between them, so the
  // corners aren't covered twice.
  std::vector<Rect> bands{Rect{0, 0, area.left, height}, Rect{area.right, 0, width, height},
                          Rect{area.left, 0, area.right, area.top}, Rect{area.left, area.bottom, area.right, height}};
  record_.pictureShown = 0;
  if (layout.planeWidth > 0) {
    const Rect graphics = GraphicsArea(area, layout.graphicsRows, kCellSize);
    const PictureFit fit = GraphicsFitRect(graphics, layout.planeWidth, layout.planeHeight);
    for (const Rect& band : MarginBands(fit.picture, graphics)) bands.push_back(band);
    if (fit.scaleX > 0 && fit.scaleY > 0) {
      record_.pictureShown = 1;
      record_.pictureLeft = fit.picture.left;
      record_.pictureTop = fit.picture.top;
      record_.pictureRight = fit.picture.right;
      record_.pictureBottom = fit.picture.bottom;
    }
  }
  record_.planeWidth = layout.planeWidth;
  record_.planeHeight = layout.planeHeight;
  record_.bandCount = 0;
  for (const Rect& band : bands) {
    if (band.Width() <= 0 || band.Height() <= 0) continue;
    // Four numbers a band: the third band kept starts at index 8.
    auto* out = &record_.bands[static_cast<std::size_t>(record_.bandCount) * 4];
    out[0] = band.left;
    out[1] = band.top;
    out[2] = band.right;
    out[3] = band.bottom;
    ++record_.bandCount;
  }
}

void FrameBuilder::CopyPicture() {
  const auto lock = plane_.Lock();
  if (!plane_.IsOpen()) return;
  const std::size_t count = static_cast<std::size_t>(plane_.Width()) * static_cast<std::size_t>(plane_.Height());
  picture_.resize(count * 4);
  for (std::size_t i = 0; i < count; ++i) {
    const Colour c = plane_.SharedPixel(i);
    // The lowest byte comes first and the fourth is fixed at 0xFF: 0x00332211 becomes 11 22 33 FF.
    picture_[i * 4] = static_cast<std::uint8_t>(c & 0xFF);
    picture_[i * 4 + 1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);
    picture_[i * 4 + 2] = static_cast<std::uint8_t>((c >> 16) & 0xFF);
    picture_[i * 4 + 3] = 0xFF;
  }
  record_.pictureChanged = 1;
}

void FrameBuilder::CollectCells(const Layout& layout) {
  const bool blinkOn = screen_.blinkOn;
  const int blinkRow = Screen::LoadShared(screen_.blinkRow);
  const int blinkColumn = screen_.blinkColumn;
  for (int row = layout.graphicsRows; row < layout.rows; ++row) {
    for (int column = 0; column < layout.columns; ++column) {
      const int index = Screen::CellIndex(column, row);
      Shown now{MapGlyph(Screen::LoadShared(screen_.cellChar[index])),
                Screen::LoadShared(screen_.cellForeground[index]), Screen::LoadShared(screen_.cellBackground[index]),
                true};
      if (blinkOn && row == blinkRow && column == blinkColumn) std::swap(now.foreground, now.background);
      // Positions run in reading order, so a selection from row 1, column 5 to row 2, column 3
      // takes the rest of row 1 and the start of row 2.
      const int position = row * kMaxScreenSize + column;
      // Two swaps cancel out, so a blinking cell inside the selection shows its plain colours.
      if (position >= selectionFirst_ && position <= selectionLast_) std::swap(now.foreground, now.background);
      Shown& before = shown_[static_cast<std::size_t>(row * kMaxScreenSize + column)];
      // Compared after the swaps, so a blink or selection change alone is enough to list a cell
      // again.
      if (now == before) continue;
      before = now;
      const Rect cell = CellRect(textArea_, column, row, kCellSize, kCellSize);
      cells_.push_back(PaintedCell{cell.left, cell.top, now.glyph, static_cast<std::int32_t>(now.foreground),
                                   static_cast<std::int32_t>(now.background)});
    }
  }
}

bool FrameBuilder::CellAt(int x, int y, int& column, int& row) const {
  const Rect& area = textArea_;
  if (x < area.left || y < area.top || x >= area.right || y >= area.bottom) return false;
  // Offsets divide down to the cell: left + kCellSize - 1 is still column 0 and one pixel further
  // is column 1.
  column = (x - area.left) / kCellSize;
  row = (y - area.top) / kCellSize;
  return true;
}

const FrameRecord& FrameBuilder::Build() {
  cells_.clear();
  record_.repaintAll = 0;
  record_.pictureChanged = 0;
  // The flags are taken before the screen is read; taken afterwards, a change made in between
  // could be used up without being drawn.
  record_.beep = surface_.TakeBeep() ? 1 : 0;
  const bool planeChanged = surface_.TakePlane();
  const bool cellsChanged = surface_.TakeChanged();
  const Layout layout = CurrentLayout();
  if (first_ || !(layout == layout_)) {
    first_ = false;
    layout_ = layout;
    record_.repaintAll = 1;
    shown_.fill(Shown{});
    PlaceLayout(layout);
  }
  if (planeChanged || record_.repaintAll) CopyPicture();
  if (cellsChanged || record_.repaintAll) CollectCells(layout);
  // The addresses are set last, since filling the vectors may move their storage.
  record_.planePixels = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(picture_.data()));
  record_.cellCount = static_cast<std::int32_t>(cells_.size());
  record_.cells = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(cells_.data()));
  return record_;
}

} // namespace vz::web
