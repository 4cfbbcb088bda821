// Reads a sixel image back into pixels, as a terminal draws it, for tests of
// what the terminal face writes: the raster size, the colour registers (RGB in
// percent), colour selection, sixels, repeats, carriage returns and band ends.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vz::testing {

struct SixelPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels; // 0x00BBGGRR, row by row; unset ones 0xFFFFFFFF

  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The image of the first "ESC P ... q" ... "ESC \" in `bytes`; nothing when
// there is none or it is not well formed.
inline std::optional<SixelPicture> ReadSixel(std::string_view bytes) {
  const std::size_t start = bytes.find("\x1bP");
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t q = bytes.find('q', start);
  const std::size_t end = bytes.find("\x1b\\", start);
  if (q == std::string_view::npos || end == std::string_view::npos || q > end) return std::nullopt;
  std::string_view body = bytes.substr(q + 1, end - q - 1);
  const auto number = [&body]() {
    int value = 0;
    while (!body.empty() && body[0] >= '0' && body[0] <= '9') {
      value = value * 10 + (body[0] - '0');
      body.remove_prefix(1);
    }
    return value;
  };
  const auto skip = [&body](char c) {
    if (!body.empty() && body[0] == c) body.remove_prefix(1);
  };
  SixelPicture picture;
  if (body.empty() || body[0] != '"') return std::nullopt;
  body.remove_prefix(1);
  number();
  skip(';');
  number();
  skip(';');
  picture.width = number();
  skip(';');
  picture.height = number();
  if (picture.width <= 0 || picture.height <= 0) return std::nullopt;
  picture.pixels.assign(static_cast<std::size_t>(picture.width) * picture.height, 0xFFFFFFFF);
  std::vector<std::uint32_t> registers(256);
  int colour = 0, x = 0, band = 0;
  const auto put = [&](char sixel, int count) {
    const int bits = sixel - 0x3F;
    for (int i = 0; i < count; ++i, ++x) {
      for (int k = 0; k < 6; ++k) {
        const int y = band * 6 + k;
        if ((bits >> k & 1) && x < picture.width && y < picture.height) {
          picture.pixels[static_cast<std::size_t>(y) * picture.width + x] = registers[colour];
        }
      }
    }
  };
  while (!body.empty()) {
    const char c = body[0];
    body.remove_prefix(1);
    if (c == '#') {
      colour = number() & 0xFF;
      if (!body.empty() && body[0] == ';') {
        body.remove_prefix(1);
        number(); // the colour space: 2, RGB
        std::uint32_t rgb = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          skip(';');
          rgb |= static_cast<std::uint32_t>((number() * 255 + 50) / 100) << shift;
        }
        registers[static_cast<std::size_t>(colour)] = rgb;
      }
    } else if (c == '!') {
      const int count = number();
      if (body.empty()) return std::nullopt;
      const char sixel = body[0];
      body.remove_prefix(1);
      put(sixel, count);
    } else if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else if (c >= 0x3F && c <= 0x7E) {
      put(c, 1);
    } else {
      return std::nullopt;
    }
  }
  return picture;
}

} // namespace vz::testing
