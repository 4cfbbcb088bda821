// The table of run --profile: busiest first, ties ordered, columns as wide as
// their widest cell.
#include <gtest/gtest.h>

#include <vector>

#include "headless/profile_table.h"

namespace vz::headless {
namespace {

TEST(ProfileTable, PutsTheBusiestFirstAndOrdersTies) {
  // By time; equal time by statements, then entries, then line number.
  const std::vector<LineCount> lines{{10, 1, 5, 100},       {20, 3, 7, 100}, {30, 1, 7, 100},
                                     {40, 1, 1234567, 700}, {50, 0, 0, 0},   {5, 0, 0, 0}};
  EXPECT_EQ(ProfileTable(lines),
            "line  entries  statements   time\n"
            "  40        1     1234567  70.0%\n"
            "  20        3           7  10.0%\n"
            "  30        1           7  10.0%\n"
            "  10        1           5  10.0%\n"
            "   5        0           0   0.0%\n"
            "  50        0           0   0.0%\n");
}

TEST(ProfileTable, ShowsNoTimeAsNoShareAndNoLinesAsNoTable) {
  EXPECT_EQ(ProfileTable(std::vector<LineCount>{{32767, 18446744073709551615u, 2, 0}}),
            " line               entries  statements  time\n"
            "32767  18446744073709551615           2  0.0%\n");
  EXPECT_EQ(ProfileTable({}), "");
}

} // namespace
} // namespace vz::headless
