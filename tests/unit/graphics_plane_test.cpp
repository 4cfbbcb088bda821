/*
 * Checks how a graphics plane shares the screen with the text console, using a surface that
 * records what it is asked to draw. Opening a plane takes rows from the top of the screen and
 * leaves the console region below them; closing gives the whole screen back. Drawing takes its
 * colours from the screen, stores them in the plane's pixels and reports each block to the
 * surface. The tests therefore look at three places: the plane, the screen's region and the
 * recorded calls.
 */
#include "console/graphics_plane.h"

#include <gtest/gtest.h>

#include "tests/support/fakes.h"

namespace vz {
namespace {

using testing::FillRow;
using testing::PixelCall;
using testing::RecordingSurface;
using testing::RowText;

class GraphicsPlaneTest : public ::testing::Test {
protected:
  GraphicsPlaneTest() {
    // Sizing comes first and the reset after it, so calls recorded while the screen is set up do
    // not count in a test.
    screen.SetSize(20, 20);
    surface.Reset();
  }

  // The order of these members matters: the screen is built on the surface and the plane on the
  // screen, and they are destroyed in reverse.
  RecordingSurface surface;
  Screen screen{surface};
  GraphicsPlane plane{screen};
};

TEST_F(GraphicsPlaneTest, OpeningGivesTheTopRowsToThePlane) {
  screen.SetCursor(7, 2);
  plane.Open(5, 100, 50);
  ASSERT_TRUE(plane.IsOpen());
  EXPECT_EQ(plane.Width(), 100);
  EXPECT_EQ(plane.Height(), 50);
  EXPECT_EQ(plane.Pixels().size(), 5000u);
  EXPECT_EQ(screen.graphicsRows, 5);
  EXPECT_EQ(screen.regionTop, 5);
  // The region gets what is left of the 20 rows, and the cursor, which stood in a row now covered,
  // moves to the region's first cell.
  EXPECT_EQ(screen.regionRows, 15);
  EXPECT_EQ(screen.GetColumn(), 0);
  EXPECT_EQ(screen.GetRow(), 5);
  EXPECT_GE(surface.graphicsRepaints, 1);
}

TEST_F(GraphicsPlaneTest, AnOpenPlaneIsClearedToTheBackground) {
  screen.SetBackgroundColour(0x10, 0x20, 0x30);
  plane.Open(3, 4, 2);
  for (int y = 0; y < 2; ++y) {
    // Red is in the lowest byte of a colour, so 0x10, 0x20, 0x30 reads back as 0x302010.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(plane.GetPixel(x, y), 0x302010u);
  }
}

TEST_F(GraphicsPlaneTest, ClearUsesTheBackgroundOfTheMomentOfClearing) {
  plane.Open(3, 4, 2);
  screen.SetBackgroundColour(1, 2, 3);
  surface.Reset();
  plane.Clear();
  EXPECT_EQ(plane.GetPixel(3, 1), 0x030201u);
  EXPECT_EQ(surface.graphicsRepaints, 1);
}

TEST_F(GraphicsPlaneTest, PixelsKeepTheExactColourWritten) {
  plane.Open(3, 8, 4);
  screen.SetForegroundColour(0x01, 0x02, 0x03);
  plane.SetPixel(7, 3);
  screen.SetForegroundColour(0xFE, 0x7F, 0x81);
  plane.SetPixel(0, 0);
  EXPECT_EQ(plane.GetPixel(7, 3), 0x030201u);
  EXPECT_EQ(plane.GetPixel(0, 0), 0x817FFEu);
  EXPECT_EQ(plane.GetPixel(1, 0), kWhite);
  EXPECT_EQ(plane.Pixels()[3 * 8 + 7], 0x030201u); // row by row
  EXPECT_EQ(surface.pixels, (std::vector<PixelCall>{{7, 3, 0x030201u}, {0, 0, 0x817FFEu}}));
}

TEST_F(GraphicsPlaneTest, PointsOutsideThePicture) {
  plane.Open(3, 8, 4);
  const std::vector<Colour> before = plane.Pixels();
  struct Point {
    int x, y;
  };
  // Width 8 and height 4 make x = 8 and y = 4 the first coordinates outside. Such a write leaves
  // the picture alone but still reaches the surface, while a read gives the invalid colour.
  for (const Point p : {Point{-1, 0}, Point{0, -1}, Point{8, 0}, Point{0, 4}, Point{100000, -7}}) {
    plane.SetPixel(p.x, p.y);
    EXPECT_EQ(plane.GetPixel(p.x, p.y), kInvalidColour) << p.x << "," << p.y;
  }
  EXPECT_EQ(plane.Pixels(), before);
  EXPECT_EQ(surface.pixels.size(), 5u); // the face decides what an outside block shows
}

TEST_F(GraphicsPlaneTest, AClosedPlaneIsHarmless) {
  screen.SetBackgroundColour(0xAA, 0xBB, 0xCC);
  // Without a plane a read gives the screen's background, not the invalid colour that an open
  // plane gives outside its picture.
  EXPECT_EQ(plane.GetPixel(0, 0), 0xCCBBAAu);
  plane.SetPixel(0, 0);
  plane.Clear();
  EXPECT_TRUE(surface.pixels.empty());
  EXPECT_EQ(surface.graphicsRepaints, 0);

  // Closing without a plane still gives the console the whole screen.
  screen.SetRegion(3, 10);
  plane.Close();
  EXPECT_EQ(screen.regionTop, 0);
  EXPECT_EQ(screen.regionRows, 20);
  EXPECT_EQ(screen.graphicsRows, 0);
  EXPECT_EQ(surface.graphicsRepaints, 1);
}

TEST_F(GraphicsPlaneTest, ClosingShowsTheTextStoredUnderThePlane) {
  plane.Open(10, 16, 16);
  // Row 2 lies under the ten covered rows, so the text goes into the screen's cells without any
  // drawing and can be read there after the close.
  screen.Locate(0, 2);
  screen.PutText(u"hidden");
  EXPECT_TRUE(surface.drawn.empty());
  plane.Close();
  EXPECT_FALSE(plane.IsOpen());
  EXPECT_TRUE(plane.Pixels().empty());
  EXPECT_EQ(screen.graphicsRows, 0);
  EXPECT_EQ(screen.regionTop, 0);
  EXPECT_EQ(screen.regionRows, 20);
  EXPECT_EQ(RowText(screen, 2), u"hidden");
}

TEST_F(GraphicsPlaneTest, OpeningReplacesAnOpenPlane) {
  plane.Open(10, 16, 16);
  plane.Open(18, 2, 3);
  EXPECT_EQ(plane.Width(), 2);
  EXPECT_EQ(plane.Pixels().size(), 6u);
  EXPECT_EQ(screen.graphicsRows, 18);
  EXPECT_EQ(screen.regionTop, 18);
  EXPECT_EQ(screen.regionRows, 2);

  plane.Open(0, 2, 3); // rows 0 only closes
  EXPECT_FALSE(plane.IsOpen());
  EXPECT_EQ(screen.graphicsRows, 0);
  EXPECT_EQ(screen.regionRows, 20);
}

TEST_F(GraphicsPlaneTest, APictureThatCannotBeMadeLeavesNoPlane) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer aborts on a failed allocation instead of throwing";
#endif
  plane.Open(5, 4, 4);
  // The open plane is given up before the new picture is made, so a failure must end in the closed
  // state with the full region, and no exception may leave Open.
  plane.Open(5, 1 << 30, 1 << 30); // far more than can be allocated
  EXPECT_FALSE(plane.IsOpen());
  EXPECT_EQ(screen.graphicsRows, 0);
  EXPECT_EQ(screen.regionTop, 0);
  EXPECT_EQ(screen.regionRows, 20);
  EXPECT_EQ(plane.GetPixel(0, 0), screen.background);
}

TEST_F(GraphicsPlaneTest, ResizingTheScreenKeepsThePlane) {
  plane.Open(10, 8, 8);
  // Resizing resets the region to all 16 rows but keeps the ten graphics rows, so the two now
  // overlap and text can be written under the plane.
  screen.SetSize(16, 16);
  EXPECT_TRUE(plane.IsOpen());
  EXPECT_EQ(screen.graphicsRows, 10);
  EXPECT_EQ(screen.regionTop, 0);
  EXPECT_EQ(screen.regionRows, 16);
  // Output that scrolls through the covered rows is stored but not drawn.
  surface.Reset();
  screen.Locate(0, 3);
  screen.PutText(u"x");
  EXPECT_TRUE(surface.drawn.empty());
}

TEST_F(GraphicsPlaneTest, DiscardDropsThePicture) {
  plane.Open(4, 8, 8);
  plane.Discard();
  EXPECT_FALSE(plane.IsOpen());
  EXPECT_EQ(screen.graphicsRows, 0);
  EXPECT_EQ(plane.GetPixel(0, 0), screen.background);
}

} // namespace
} // namespace vz
