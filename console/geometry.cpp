/*
 * Lays out a window from the outside in: the client size gives the text area, cells and the
 * graphics area are offsets from its top left corner, and the picture fitted into an area bounds
 * the margin bands. Right and bottom edges are exclusive, so neighbouring cells share an edge
 * value without overlapping.
 */
#include "console/geometry.h"

namespace vz {

Rect TextAreaRect(int clientWidth, int clientHeight, int columns, int rows, int cellWidth, int cellHeight) {
  const int width = columns * cellWidth;
  const int height = rows * cellHeight;
  // An odd width spans one pixel less than its cells: 101 in a client of 200 gives 50 to 150.
  return Rect{clientWidth / 2 - width / 2, clientHeight / 2 - height / 2, width / 2 + clientWidth / 2,
              height / 2 + clientHeight / 2};
}

Rect CellRect(const Rect& textArea, int column, int row, int cellWidth, int cellHeight) {
  const int left = textArea.left + column * cellWidth;
  const int top = textArea.top + row * cellHeight;
  return Rect{left, top, left + cellWidth, top + cellHeight};
}

Rect GraphicsArea(const Rect& textArea, int graphicsRows, int cellHeight) {
  return Rect{textArea.left, textArea.top, textArea.right, textArea.top + graphicsRows * cellHeight};
}

PictureFit GraphicsFitRect(const Rect& area, int width, int height) {
  PictureFit fit;
  // A picture without pixels has nothing to enlarge.
  fit.scaleX = width > 0 ? area.Width() / width : 0;
  fit.scaleY = height > 0 ? area.Height() / height : 0;
  // The factors may differ: 128 x 64 in 300 x 200 gives 2 and 3, a 256 x 192 picture inset by 22
  // and 4. A factor of 0 leaves an empty rectangle at the middle of that axis.
  const int pictureWidth = fit.scaleX * width;
  const int pictureHeight = fit.scaleY * height;
  fit.picture.left = area.left + (area.right - pictureWidth - area.left) / 2;
  fit.picture.top = area.top + (area.bottom - pictureHeight - area.top) / 2;
  fit.picture.right = fit.picture.left + pictureWidth;
  fit.picture.bottom = fit.picture.top + pictureHeight;
  return fit;
}

// Top and bottom bands take the full width and the side bands only the picture's height, so no
// corner is painted twice.
std::array<Rect, 4> MarginBands(const Rect& picture, const Rect& area) {
  return {
      Rect{area.left, area.top, area.right, picture.top},
      Rect{area.left, picture.bottom, area.right, area.bottom},
      Rect{area.left, picture.top, picture.left, picture.bottom},
      Rect{picture.right, picture.top, area.right, picture.bottom},
  };
}

} // namespace vz
