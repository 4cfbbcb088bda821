#include "terminal/sixel_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/support/sixel_reader.h"

namespace vz::terminal {
namespace {

// Read back as a terminal draws it, a sixel image is the picture: every
// pixel, in bands of six rows with a last band cut short, runs of one sixel
// and single pixels alike.
TEST(TerminalSixel, AnImageReadsBackAsThePicture) {
  const int width = 23, height = 13;
  std::vector<Colour> pixels(width * height, 0x300000);               // dark blue
  for (int x = 0; x < width; ++x) pixels[6 * width + x] = 0x0000FF;   // a line on a band's first row
  for (int y = 0; y < height; ++y) pixels[y * width + 22] = 0x00FF00; // a line down the last column
  pixels[12 * width + 0] = 0xFFFFFF;                                  // a point in the last, short band
  const auto picture = vz::testing::ReadSixel(SixelImage(pixels, width, height));
  ASSERT_TRUE(picture.has_value());
  ASSERT_EQ(picture->width, width);
  ASSERT_EQ(picture->height, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) EXPECT_EQ(picture->At(x, y), pixels[y * width + x]) << x << "," << y;
  }
}

TEST(TerminalSixel, MoreColoursThanRegistersAreReducedToTheCube) {
  const int width = 300, height = 2;
  std::vector<Colour> pixels(width * height);
  for (int i = 0; i < width * height; ++i) pixels[i] = static_cast<Colour>(i * 0x010203) & 0xFFFFFF;
  const std::string image = SixelImage(pixels, width, height);
  const auto picture = vz::testing::ReadSixel(image);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(image.find("#256;"), std::string::npos) << "more than 256 registers";
  for (int i = 0; i < width * height; ++i) {
    const Colour shown = picture->pixels[static_cast<std::size_t>(i)];
    for (int shift = 0; shift < 24; shift += 8) {
      EXPECT_LE(std::abs(static_cast<int>(shown >> shift & 0xFF) - static_cast<int>(pixels[i] >> shift & 0xFF)), 26)
          << "pixel " << i;
    }
  }
}

TEST(TerminalSixel, NoPictureNoImage) {
  EXPECT_EQ(SixelImage({}, 0, 0), "");
  const std::vector<Colour> few(3);
  EXPECT_EQ(SixelImage(few, 2, 2), ""); // fewer pixels than the size says
}

} // namespace
} // namespace vz::terminal
