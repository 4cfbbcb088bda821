/*
 * Chooses a colour depth from the strings and count passed in, and writes console colours as SGR
 * parameters for that depth. Colours are split into channels first; the palette depths then take
 * the entry at the smallest squared distance, and the depth without colour compares lightness
 * instead. The functions keep no state between calls, so the caller passes the detected depth to
 * each one that needs it.
 */
#include "terminal/colour_depth.h"

#include <array>
#include <cstdint>

namespace vz::terminal {

namespace {

struct Rgb {
  int r, g, b;
};
// Red sits in the low byte: 0x0000FF splits into {255, 0, 0}.
Rgb Split(Colour colour) {
  return {static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
          static_cast<int>((colour >> 16) & 0xFF)};
}
// The root is left out because only the order of distances matters. The largest result, 3 * 255 *
// 255 = 195075, fits an int.
int Distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

constexpr std::array<int, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

// The strict comparison keeps the lower level on a tie: 115 is 20 away from both 95 and 135 and
// gives index 1.
int NearestCubeIndex(int value) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[static_cast<std::size_t>(i)] - value) <
        std::abs(kCubeLevels[static_cast<std::size_t>(best)] - value)) {
      best = i;
    }
  }
  return best;
}

// The 16 basic colours as the common terminals show them by default.
constexpr std::array<Rgb, 16> kBasic = {{{0, 0, 0},
                                         {205, 0, 0},
                                         {0, 205, 0},
                                         {205, 205, 0},
                                         {0, 0, 238},
                                         {205, 0, 205},
                                         {0, 205, 205},
                                         {229, 229, 229},
                                         {127, 127, 127},
                                         {255, 0, 0},
                                         {0, 255, 0},
                                         {255, 255, 0},
                                         {92, 92, 255},
                                         {255, 0, 255},
                                         {0, 255, 255},
                                         {255, 255, 255}}};

// Lightness as the eye weighs the three, 0..3 * 255.
int Lightness(Rgb rgb) { return (rgb.r * 30 + rgb.g * 59 + rgb.b * 11) * 3 / 100; }

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

void AppendNumber(int value, std::string& out) { out += std::to_string(value); }

} // namespace

int ColourDistance(Colour a, Colour b) { return Distance(Split(a), Split(b)); }

// The checks run from strongest to weakest. A forced value that matches none of the names,
// compared exactly and in lower case, is ignored and detection goes on.
ColourDepth DetectColourDepth(std::string_view forced, std::string_view colorTerm, std::string_view term,
                              std::optional<int> terminfoColours) {
  if (forced == "24bit" || forced == "truecolor") return ColourDepth::Direct;
  if (forced == "256") return ColourDepth::Palette256;
  if (forced == "16") return ColourDepth::Basic16;
  if (forced == "8") return ColourDepth::Basic8;
  if (forced == "none") return ColourDepth::None;
  if (colorTerm == "truecolor" || colorTerm == "24bit") return ColourDepth::Direct;
  // A known count settles the depth, so the terminal's name is not consulted after it.
  if (terminfoColours) {
    const int colours = *terminfoColours;
    if (colours >= 1 << 24) return ColourDepth::Direct;
    if (colours >= 256) return ColourDepth::Palette256;
    if (colours >= 16) return ColourDepth::Basic16;
    if (colours >= 8) return ColourDepth::Basic8;
    return ColourDepth::None;
  }
  // Matches anywhere in the name, as in xterm-direct, whereas the names below must match whole.
  if (Contains(term, "direct")) return ColourDepth::Direct;
  if (term == "linux" || term == "vt100" || term == "vt102" || term == "vt220" || term == "ansi" || term == "cons25") {
    return ColourDepth::Basic16;
  }
  return ColourDepth::Palette256;
}

int NearestPaletteEntry(Colour colour) {
  const Rgb rgb = Split(colour);
  // Squared distance is a sum over the channels, so choosing each channel's level separately still
  // finds the nearest cube entry.
  const int ri = NearestCubeIndex(rgb.r), gi = NearestCubeIndex(rgb.g), bi = NearestCubeIndex(rgb.b);
  const Rgb cube{kCubeLevels[static_cast<std::size_t>(ri)], kCubeLevels[static_cast<std::size_t>(gi)],
                 kCubeLevels[static_cast<std::size_t>(bi)]};
  // The gray ramp 232..255 holds 8, 18, ..., 238.
  const int average = (rgb.r + rgb.g + rgb.b) / 3;
  // Adding 5 rounds to the nearest step: an average of 128 gives 125 / 10 = 12, level 128. The cap
  // holds an average of 255, which would give 25, at the last step, 23.
  const int step = average < 8 ? 0 : std::min(23, (average - 8 + 5) / 10);
  const int level = 8 + 10 * step;
  const Rgb gray{level, level, level};
  // A tie goes to the cube. Black stays at entry 16, since the darkest gray is 8 per channel away.
  if (Distance(rgb, gray) < Distance(rgb, cube)) return 232 + step;
  // Pure red has indices 5, 0, 0 and becomes 16 + 180 = 196.
  return 16 + 36 * ri + 6 * gi + bi;
}

// The count must not exceed the 16 entries of the table. On a tie the lower entry wins.
int NearestBasicColour(Colour colour, int count) {
  const Rgb rgb = Split(colour);
  int best = 0;
  for (int i = 1; i < count; ++i) {
    if (Distance(rgb, kBasic[static_cast<std::size_t>(i)]) < Distance(rgb, kBasic[static_cast<std::size_t>(best)])) {
      best = i;
    }
  }
  return best;
}

bool ShownReversed(Colour fg, Colour bg) { return Lightness(Split(fg)) > Lightness(Split(bg)); }

char32_t MonochromeHalfBlocks(Colour upper, Colour lower) {
  // Half of the lightness range, 382 after integer division. Pure green weighs 451 and counts as
  // light, pure red 229 and counts as dark.
  constexpr int kHalf = 3 * 255 / 2;
  const bool top = Lightness(Split(upper)) > kHalf, bottom = Lightness(Split(lower)) > kHalf;
  return top ? (bottom ? U'\u2588' : U'\u2580') : (bottom ? U'\u2584' : U' ');
}

void AppendColourParameters(Colour fg, Colour bg, ColourDepth depth, std::string& out) {
  switch (depth) {
  case ColourDepth::Direct:
    // The second lead begins with a semicolon to join both colours in one list: red on black gives
    // 38;2;255;0;0;48;2;0;0;0.
    for (const auto& [lead, colour] : {std::pair{"38;2;", fg}, std::pair{";48;2;", bg}}) {
      const Rgb rgb = Split(colour);
      out += lead;
      AppendNumber(rgb.r, out);
      out += ';';
      AppendNumber(rgb.g, out);
      out += ';';
      AppendNumber(rgb.b, out);
    }
    break;
  case ColourDepth::Palette256:
    out += "38;5;";
    AppendNumber(NearestPaletteEntry(fg), out);
    out += ";48;5;";
    AppendNumber(NearestPaletteEntry(bg), out);
    break;
  case ColourDepth::Basic16:
  case ColourDepth::Basic8: {
    const int count = depth == ColourDepth::Basic16 ? 16 : 8;
    const int f = NearestBasicColour(fg, count), b = NearestBasicColour(bg, count);
    // Entries 8 to 15 use the separate bright codes: 9 becomes 91 as text and 101 as background.
    // With a count of 8 these branches are not reached.
    AppendNumber(f < 8 ? 30 + f : 90 + f - 8, out);
    out += ';';
    AppendNumber(b < 8 ? 40 + b : 100 + b - 8, out);
    break;
  }
  // The leading 0 clears reverse video left on by an earlier cell. Equal lightness is not
  // reversed.
  case ColourDepth::None: out += ShownReversed(fg, bg) ? "0;7" : "0"; break;
  }
}

} // namespace vz::terminal
