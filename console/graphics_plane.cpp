#include "console/graphics_plane.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace vz {

void GraphicsPlane::Open(int rows, int width, int height) {
  Close();
  if (rows == 0 || width <= 0 || height <= 0) return;
  {
    const auto lock = Lock();
    try {
      pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    } catch (const std::bad_alloc&) {
      // No picture, no plane: the rows stay with the text.
      std::vector<Colour>().swap(pixels_);
      return;
    }
    width_ = width;
    height_ = height;
    // With the picture, under the same lock: a painter never sees the one
    // without the other.
    screen_.graphicsRows = rows;
  }
  Clear();
  screen_.SetRegion(rows, screen_.rows - rows);
}

void GraphicsPlane::Close() {
  screen_.SetRegion(0, screen_.rows);
  Discard();
  screen_.Surface().RepaintGraphics();
}

void GraphicsPlane::Discard() {
  const auto lock = Lock();
  if (!IsOpen()) return;
  std::vector<Colour>().swap(pixels_);
  width_ = 0;
  height_ = 0;
  screen_.graphicsRows = 0;
}

void GraphicsPlane::Clear() {
  if (!IsOpen()) return;
  {
    const auto lock = Lock();
    std::fill(pixels_.begin(), pixels_.end(), screen_.background);
  }
  screen_.Surface().RepaintGraphics();
}

Colour GraphicsPlane::GetPixel(int x, int y) {
  // Only this (the interpreter) thread changes the picture, so reading it needs no lock.
  if (!IsOpen()) return screen_.background;
  return Inside(x, y) ? pixels_[PixelIndex(x, y)] : kInvalidColour;
}

bool GraphicsPlane::Inside(int x, int y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }

} // namespace vz
