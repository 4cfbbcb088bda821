/*
 * Builds the two end-of-session results wholly in memory, the cells row by row and the picture
 * pixel by pixel, sharing no state.
 */
#include "headless/snapshot.h"

#include "platform/utf8.h"

namespace vz::headless {

std::string ScreenText(const Screen& screen) {
  std::string text;
  for (int row = 0; row < screen.rows; ++row) {
    int width = screen.columns;
    while (width > 0) {
      const char16_t ch = screen.cellChar[static_cast<std::size_t>(Screen::CellIndex(width - 1, row))];
      if (ch != 0 && ch != u' ') break;
      --width;
    }
    // A fresh encoder per row, finished before the LF, keeps a high surrogate in the last column
    // from pairing with the next row's first unit.
    Utf16Encoder encoder;
    for (int column = 0; column < width; ++column) {
      const char16_t ch = screen.cellChar[static_cast<std::size_t>(Screen::CellIndex(column, row))];
      encoder.Put(ch == 0 ? u' ' : ch, text);
    }
    encoder.Finish(text);
    text.push_back('\n');
  }
  return text;
}

std::string PlanePpm(GraphicsPlane& plane) {
  // Held until return, so size and pixels belong to the same picture.
  const auto lock = plane.Lock();
  if (!plane.IsOpen()) return {};
  std::string ppm = "P6\n" + std::to_string(plane.Width()) + " " + std::to_string(plane.Height()) + "\n255\n";
  ppm.reserve(ppm.size() + plane.Pixels().size() * 3);
  for (const Colour colour : plane.Pixels()) {
    // PPM wants red first, and it is the low byte: 0x0000FF gives FF 00 00.
    ppm.push_back(static_cast<char>(colour & 0xFF));
    ppm.push_back(static_cast<char>((colour >> 8) & 0xFF));
    ppm.push_back(static_cast<char>((colour >> 16) & 0xFF));
  }
  return ppm;
}

} // namespace vz::headless
