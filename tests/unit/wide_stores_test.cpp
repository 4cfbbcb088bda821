// The wide stores take any row width and any number of moving entries, not
// only the sizes a screen has today: each is run here far beyond
// kMaxScreenSize, so raising that limit cannot leave cells or entries behind.
// Every case is compared with a plain loop, and the bytes around the ones
// named must stay as they were.
#include "console/wide_stores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "console/screen.h"

namespace vz {
namespace {

// Cells of a row past the largest count tried, with a margin on each side
// that no store may reach.
constexpr std::size_t kMost = 256;
constexpr std::size_t kMargin = 16;
static_assert(kMost >= 4 * kMaxScreenSize, "well beyond the screen's own limit");

struct Cells {
  std::vector<char16_t> chars = std::vector<char16_t>(kMost + 2 * kMargin, u'#');
  std::vector<std::uint32_t> fore = std::vector<std::uint32_t>(kMost + 2 * kMargin, 7);
  std::vector<std::uint32_t> back = std::vector<std::uint32_t>(kMost + 2 * kMargin, 8);
  std::vector<std::uint32_t> prompt = std::vector<std::uint32_t>(kMost + 2 * kMargin, 9);

  wide::CellRow Row() { return {chars.data(), fore.data(), back.data(), prompt.data(), kMargin}; }
  // Whether cell k (0 at the row's start) holds the values, or the margin's.
  bool Holds(std::size_t k, char16_t ch, std::uint32_t f, std::uint32_t b, std::uint32_t p) const {
    const std::size_t at = k + kMargin;
    return chars[at] == ch && fore[at] == f && back[at] == b && prompt[at] == p;
  }
};

TEST(WideStoresTest, FillCellsFillsEveryCountUpToItsBoundAndNoMore) {
  for (std::size_t count = 8; count <= kMost; ++count) {
    Cells cells;
    wide::FillCells<kMost>(cells.Row(), count, u' ', wide::CellValues(0x112233, 0x445566, 0));
    for (std::size_t k = 0; k < count; ++k)
      ASSERT_TRUE(cells.Holds(k, u' ', 0x112233, 0x445566, 0)) << "count " << count << ", cell " << k;
    for (std::size_t k = count; k < kMost + kMargin; ++k)
      ASSERT_TRUE(cells.Holds(k, u'#', 7, 8, 9)) << "count " << count << ", cell " << k << " written";
    for (std::size_t k = 0; k < kMargin; ++k)
      ASSERT_EQ(cells.chars[k], u'#') << "count " << count << ", before the row";
  }
}

// The screen's own use, at its largest width.
TEST(WideStoresTest, FillCellsTakesTheWidestRow) {
  Cells cells;
  wide::FillCells<kMaxScreenSize>(cells.Row(), kMaxScreenSize, u' ', wide::CellValues(1, 2, 0));
  for (std::size_t k = 0; k < kMaxScreenSize; ++k) ASSERT_TRUE(cells.Holds(k, u' ', 1, 2, 0)) << "cell " << k;
  EXPECT_TRUE(cells.Holds(kMaxScreenSize, u'#', 7, 8, 9));
}

// Every length, with all four fields and with the characters alone (the
// other fields keep the values they had).
TEST(WideStoresTest, StorePlainTextStoresEveryLength) {
  for (const bool charsOnly : {false, true}) {
    for (std::size_t count = 1; count <= kMost; ++count) {
      std::vector<char16_t> text(count);
      for (std::size_t k = 0; k < count; ++k) text[k] = static_cast<char16_t>(u'!' + k % 90);
      Cells cells;
      bool stored;
      if (count < 8) {
        stored = wide::StoreShortPlainText(cells.Row(), text.data(), count, 3, 4, 1, charsOnly);
      } else if (charsOnly) {
        stored = wide::StorePlainChars(cells.chars.data() + kMargin, text.data(), count);
      } else {
        stored = wide::StorePlainText(cells.Row(), text.data(), count, wide::CellValues(3, 4, 1));
      }
      const std::string how = "length " + std::to_string(count) + (charsOnly ? ", characters alone" : "");
      ASSERT_TRUE(stored) << how;
      for (std::size_t k = 0; k < count; ++k)
        ASSERT_TRUE(charsOnly ? cells.Holds(k, text[k], 7, 8, 9) : cells.Holds(k, text[k], 3, 4, 1)) << how;
      ASSERT_TRUE(cells.Holds(count, u'#', 7, 8, 9)) << how << ", the cell after";
    }
  }
}

// A unit that is not plain text anywhere in a text leaves the cells from the
// piece that holds it on untouched.
TEST(WideStoresTest, StorePlainTextStopsBeforeTheFirstUnitThatIsNotPlain) {
  for (std::size_t count = 8; count <= 40; ++count) {
    for (std::size_t place = 0; place < count; ++place) {
      for (const char16_t odd : {u'\n', u'\r', char16_t{0}, char16_t{0x7F + 1}, char16_t{0x3000}}) {
        std::vector<char16_t> text(count, u'a');
        text[place] = odd;
        Cells cells;
        ASSERT_FALSE(wide::StorePlainText(cells.Row(), text.data(), count, wide::CellValues(3, 4, 1)));
        for (std::size_t k = place; k < count; ++k)
          ASSERT_TRUE(cells.Holds(k, u'#', 7, 8, 9)) << "length " << count << ", odd unit at " << place;
      }
    }
  }
}

TEST(WideStoresTest, TurnUpMovesAnyStretchOfATableAndNothingElse) {
  std::array<std::uint8_t, kMost> start;
  std::iota(start.begin(), start.end(), std::uint8_t{0});
  for (int top = 0; top < static_cast<int>(kMost); ++top) {
    for (int bottom = top; bottom < static_cast<int>(kMost); ++bottom) {
      auto table = start;
      auto expected = start;
      std::rotate(expected.begin() + top, expected.begin() + top + 1, expected.begin() + bottom + 1);
      wide::TurnUp(top, bottom, table.data());
      ASSERT_EQ(table, expected) << "rows " << top << ".." << bottom;
    }
  }
}

} // namespace
} // namespace vz
