/*
 * Checks the pixel arithmetic that places text cells, the graphics rows and an enlarged picture
 * inside a client area, and the mapping of characters to full-width glyphs. The functions are
 * called directly with numbers and share no state. The expected edges pin down how odd sizes and
 * negative coordinates round.
 */
#include "console/geometry.h"

#include <gtest/gtest.h>

#include "console/glyph.h"

namespace vz {
namespace {

TEST(TextAreaRect, CentresTheCellsWithSeparatelyTruncatedHalves) {
  struct Case {
    int clientWidth, clientHeight, columns, rows, cellWidth, cellHeight;
    Rect want;
  };
  // The edges are the client centre minus and plus half the text size, with each half truncated by
  // itself. In the third case 233/2 = 116 and 231/2 = 115 give edges 1 and 231, one pixel narrower
  // than the text.
  const Case cases[] = {
      {480, 536, 20, 20, 12, 16, {120, 108, 360, 428}},
      {241, 321, 20, 20, 12, 16, {0, 0, 240, 320}},       // odd client sizes
      {233, 300, 21, 20, 11, 16, {1, -10, 231, 310}},     // odd text width: 231/2 = 115
      {240, 320, 40, 40, 12, 16, {-120, -160, 360, 480}}, // larger than the client
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextAreaRect(c.clientWidth, c.clientHeight, c.columns, c.rows, c.cellWidth, c.cellHeight), c.want)
        << c.clientWidth << "x" << c.clientHeight;
  }
}

TEST(CellRect, IsTheCellsPlaceInTheTextArea) {
  const Rect area{120, 108, 360, 428};
  EXPECT_EQ(CellRect(area, 0, 0, 12, 16), (Rect{120, 108, 132, 124}));
  EXPECT_EQ(CellRect(area, 19, 19, 12, 16), (Rect{348, 412, 360, 428}));
  EXPECT_EQ(GraphicsArea(area, 5, 16), (Rect{120, 108, 360, 188}));
}

TEST(GraphicsFitRect, EnlargesByWholeFactorsPerAxisAndCentres) {
  const Rect area{10, 20, 250, 100}; // 240 x 80
  struct Case {
    int width, height, scaleX, scaleY;
    Rect picture;
  };
  // Each factor is the area's size over the picture's, truncated: 240/7 = 34 gives 238 pixels and
  // a margin of one on each side. A factor of 0 leaves an empty rectangle at the centre.
  const Case cases[] = {
      {100, 50, 2, 1, {30, 35, 230, 85}},   {240, 80, 1, 1, {10, 20, 250, 100}},
      {7, 3, 34, 26, {11, 21, 249, 99}},    {1024, 50, 0, 1, {130, 35, 130, 85}}, // wider than the area: all margin
      {1, 1024, 240, 0, {10, 60, 250, 60}},
  };
  for (const Case& c : cases) {
    const PictureFit fit = GraphicsFitRect(area, c.width, c.height);
    EXPECT_EQ(fit.scaleX, c.scaleX) << c.width << "x" << c.height;
    EXPECT_EQ(fit.scaleY, c.scaleY) << c.width << "x" << c.height;
    EXPECT_EQ(fit.picture, c.picture) << c.width << "x" << c.height;
  }
}

TEST(GraphicsFitRect, CentresInAnAreaWithNegativeEdges) {
  // The leftover 41 x 1 is halved to 20 x 0 and added to the left and top edges. Halving the sum
  // of the edges instead would truncate -1/2 to 0 and give a left edge of -100.
  const PictureFit fit = GraphicsFitRect(Rect{-121, -11, 120, 10}, 100, 10); // 241 x 21
  EXPECT_EQ(fit.picture, (Rect{-101, -11, 99, 9}));
}

TEST(MarginBands, SurroundThePictureTopBottomLeftRight) {
  const Rect area{10, 20, 250, 100};
  const Rect picture{30, 35, 230, 85};
  const auto bands = MarginBands(picture, area);
  EXPECT_EQ(bands[0], (Rect{10, 20, 250, 35}));
  EXPECT_EQ(bands[1], (Rect{10, 85, 250, 100}));
  EXPECT_EQ(bands[2], (Rect{10, 35, 30, 85}));
  EXPECT_EQ(bands[3], (Rect{230, 35, 250, 85}));
}

TEST(MapGlyph, ShowsPrintableAsciiFullWidth) {
  struct Case {
    char16_t ch, glyph;
  };
  // The plain cases add 0xFEE0, so 0x41 becomes 0xFF21; space, quotes and backslash have their own
  // glyphs, and control characters and units beyond ASCII stay as they are.
  const Case cases[] = {
      {u'A', u'\uFF21'}, {u'!', u'\uFF01'},      {u'}', u'\uFF5D'},      {u'~', u'\uFF5E'},  {u' ', u'\u3000'},
      {u'"', u'\u201D'}, {u'\'', u'\u2019'},     {u'\\', u'\uFFE5'},     {u'\x1f', u'\x1f'}, {u'\x7f', u'\x7f'},
      {u'\0', u'\0'},    {u'\u3042', u'\u3042'}, {u'\uFF21', u'\uFF21'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(MapGlyph(c.ch)), static_cast<int>(c.glyph)) << std::hex << static_cast<int>(c.ch);
  }
}

} // namespace
} // namespace vz
