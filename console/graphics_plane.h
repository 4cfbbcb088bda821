// The graphics plane: a picture of width x height pixels shown enlarged in the top
// rows of the text screen. While it is open those rows show no text and the
// console region is the rows below it. The picture is a plain buffer of colours
// (0x00BBGGRR) kept exactly as written.
//
// The interpreter thread opens, closes, clears, sets and reads pixels; a face's UI
// thread paints from it. Opening, closing and clearing change the picture, its
// size and the screen's graphicsRows under the plane's mutex (Lock()), and the
// painter reads them only while holding that mutex, so it never sees a picture
// being replaced. Setting one pixel, the
// frequent case, takes no lock: the pixel is stored atomically, and the painter
// reads pixels with SharedPixel, so a pixel set while a paint runs shows either
// its old or its new colour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/screen.h"
#include "platform/mutex.h"
#include "platform/std_compat.h"

namespace vz {

inline constexpr Colour kInvalidColour = 0xFFFFFFFF; // a pixel outside the picture

class GraphicsPlane {
public:
  explicit GraphicsPlane(Screen& screen) : screen_(screen) {}

  // Opens a new plane of `rows` text rows and a width x height picture (validated
  // by the caller); rows 0 only closes. A picture that cannot be made leaves no
  // plane: graphicsRows 0 and the console region the whole screen.
  void Open(int rows, int width, int height);
  void Close(); // console region back to the whole screen
  void Clear(); // fill with the screen's background colour
  // In the foreground colour; outside the picture: no change. Inline, as a loop
  // of pset statements spends its time here.
  void SetPixel(int x, int y) {
    const Colour colour = screen_.foreground;
    // One unsigned comparison per axis also rejects negative coordinates, and
    // every point of a closed plane (whose sizes are 0).
    if (static_cast<unsigned>(x) < static_cast<unsigned>(width_) &&
        static_cast<unsigned>(y) < static_cast<unsigned>(height_)) {
      platform::RelaxedStore(pixels_[PixelIndex(x, y)], colour);
    } else if (!IsOpen()) {
      return;
    }
    if (screen_.Paints()) screen_.Surface().ShowPixel(x, y, colour);
  }
  Colour GetPixel(int x, int y); // no plane: the background colour
  void Discard();                // drops the picture

  bool IsOpen() const { return width_ > 0; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The pixels, row by row, for the interpreter thread (or any thread once it has
  // stopped), while holding Lock().
  const std::vector<Colour>& Pixels() const { return pixels_; }
  // Pixel `index` (row by row) for a painting thread, while holding Lock().
  Colour SharedPixel(std::size_t index) const { return platform::RelaxedLoad(pixels_[index]); }
  platform::MutexLock Lock() { return platform::MutexLock(mutex_); }

private:
  bool Inside(int x, int y) const;
  std::size_t PixelIndex(int x, int y) const { // of a point Inside the picture
    // Both sizes are at most kMaxPictureSize, so the index fits 32 bits.
    return static_cast<unsigned>(y) * static_cast<unsigned>(width_) + static_cast<unsigned>(x);
  }

  Screen& screen_;
  platform::Mutex mutex_;
  std::vector<Colour> pixels_;
  int width_ = 0;
  int height_ = 0;
};

} // namespace vz
