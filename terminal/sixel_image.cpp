/*
 * Encodes a pixel array as one sixel string in two stages. The first gives each pixel a register
 * number, and the second writes the palette and then the picture band by band, one pass over the
 * band for each colour in it. The stages meet in `index`, whose values are positions in `palette`.
 */
#include "terminal/sixel_image.h"

#include <array>
#include <unordered_map>
#include <vector>

namespace vz::terminal {

namespace {

constexpr std::size_t kRegisters = 256;

// The colour cube's level nearest to a channel: 0, 51, ..., 255.
Colour CubeColour(Colour colour) {
  Colour cube = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    // Adding 25 rounds to the nearest multiple of 51: 100 becomes 125 / 51 * 51 = 102.
    const Colour level = ((colour >> shift & 0xFF) + 25) / 51 * 51;
    cube |= level << shift;
  }
  return cube;
}

void AppendRun(std::string& out, char sixel, int count) {
  // The counted form takes at least three characters, so it saves nothing below four. A count of 0
  // writes nothing, which SixelImage relies on for its first column.
  if (count >= 4) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

} // namespace

std::string SixelImage(std::span<const Colour> pixels, int width, int height) {
  if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return {};
  }
  // Each pixel's register, in the order the colours first appear.
  std::vector<Colour> palette;
  std::unordered_map<Colour, std::uint16_t> registers;
  std::vector<std::uint16_t> index(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // The exact colours are tried first. The second round can't overflow, since the cube has only
  // 216 colours, and it overwrites the whole index.
  for (const bool reduce : {false, true}) {
    palette.clear();
    registers.clear();
    bool fits = true;
    for (std::size_t i = 0; i < index.size() && fits; ++i) {
      // The mask drops the top byte, so it can't split one colour into two registers.
      const Colour colour = reduce ? CubeColour(pixels[i] & 0xFFFFFF) : pixels[i] & 0xFFFFFF;
      const auto [at, added] = registers.try_emplace(colour, static_cast<std::uint16_t>(palette.size()));
      if (added) palette.push_back(colour);
      fits = palette.size() <= kRegisters;
      index[i] = at->second;
    }
    if (fits) break;
  }

  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
  for (std::size_t r = 0; r < palette.size(); ++r) {
    out += '#';
    out += std::to_string(r);
    out += ";2";
    // Red is in the lowest byte, so rising shifts give red, green, blue.
    for (int shift = 0; shift < 24; shift += 8) {
      out += ';';
      // Scales 0..255 to a rounded percentage: 128 gives 12927 / 255 = 50.
      out += std::to_string(((palette[r] >> shift & 0xFF) * 100 + 127) / 255);
    }
  }
  std::vector<bool> used(palette.size());
  for (int top = 0; top < height; top += 6) {
    if (top > 0) out += '-'; // the next band
    // The last band may be short: a height of 20 leaves 2 rows for it.
    const int rows = std::min(6, height - top);
    std::fill(used.begin(), used.end(), false);
    for (int y = top; y < top + rows; ++y) {
      for (int x = 0; x < width; ++x) used[index[static_cast<std::size_t>(y) * width + x]] = true;
    }
    bool first = true;
    for (std::size_t r = 0; r < palette.size(); ++r) {
      if (!used[r]) continue;
      if (!first) out += '$'; // back to the band's start for the next colour
      first = false;
      out += '#';
      out += std::to_string(r);
      // 0 is no sixel value, so the first column always starts a new run.
      char run = 0;
      int count = 0;
      for (int x = 0; x < width; ++x) {
        int bits = 0;
        for (int k = 0; k < rows; ++k) {
          // The top row is bit 0: rows 0 and 2 set give 5, written as 0x44, 'D'.
          if (index[static_cast<std::size_t>(top + k) * width + x] == r) bits |= 1 << k;
        }
        const char sixel = static_cast<char>(0x3F + bits);
        if (sixel == run) {
          ++count;
          continue;
        }
        AppendRun(out, run, count);
        run = sixel;
        count = 1;
      }
      if (run != 0x3F) AppendRun(out, run, count); // an empty run at the end of the band is left out
    }
  }
  out += "\x1b\\";
  return out;
}

} // namespace vz::terminal
