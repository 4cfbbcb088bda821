// Where things go on a window: the text area centred in the client area, the
// cell rectangles, the graphics area and the enlarged picture inside it. Pure
// arithmetic, for the faces that draw the console in a window.
#pragma once

#include <array>

#include "console/surface.h"

namespace vz {

// The gray of the bands around the text area and around the enlarged picture.
inline constexpr Colour kBandColour = 0x808080;

struct Rect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The text area of columns x rows cells of cellWidth x cellHeight pixels, centred
// in a client area of clientWidth x clientHeight; each half is truncated toward
// zero on its own, so a text area larger than the client gets negative edges.
Rect TextAreaRect(int clientWidth, int clientHeight, int columns, int rows, int cellWidth, int cellHeight);

Rect CellRect(const Rect& textArea, int column, int row, int cellWidth, int cellHeight);

// The top graphicsRows rows of the text area.
Rect GraphicsArea(const Rect& textArea, int graphicsRows, int cellHeight);

// The enlarged picture of a width x height bitmap in an area: whole-number factors
// per axis (0 when the bitmap is larger than the area), centred.
struct PictureFit {
  int scaleX = 0, scaleY = 0;
  Rect picture;
};
PictureFit GraphicsFitRect(const Rect& area, int width, int height);

// The four margin bands around the picture inside the area, in painting order:
// top, bottom, left, right.
std::array<Rect, 4> MarginBands(const Rect& picture, const Rect& area);

} // namespace vz
