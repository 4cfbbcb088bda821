// The program store on its own: Replace is the one change of the records, and the
// line index that FindLine uses must follow every change.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "interp/program_store.h"

namespace vz {
namespace {

// A record body: token bytes ending with the end-of-line byte, sized so that the
// whole record (4-byte header included) is even.
std::vector<std::uint8_t> Body(std::uint8_t token) { return {kTokPad, token, ' ', kTokEol}; }

std::vector<std::uint16_t> Numbers(const ProgramStore& store) {
  std::vector<std::uint16_t> numbers;
  for (const std::uint8_t* p = store.Data(); store.IsRecord(p); p += ReadU16(p + 2)) numbers.push_back(ReadU16(p));
  return numbers;
}

std::size_t OffsetOf(const ProgramStore& store, const std::uint8_t* p) {
  return static_cast<std::size_t>(p - store.Data());
}

TEST(ProgramRecordsTest, ReplaceInsertsReplacesAndDeletesAndTheIndexFollows) {
  ProgramStore store;
  const auto body = Body(kPrint);
  ASSERT_TRUE(store.Replace(store.Size() - 2u, 0, 20, body));
  ASSERT_NE(store.FindLine(20), nullptr); // builds the index
  ASSERT_TRUE(store.Replace(OffsetOf(store, store.FindLineAtOrAfter(10)), 0, 10, body));
  EXPECT_EQ(Numbers(store), (std::vector<std::uint16_t>{10, 20}));
  // The index was rebuilt: line 20 moved behind line 10.
  EXPECT_EQ(OffsetOf(store, store.FindLine(20)), 4 + body.size());
  EXPECT_EQ(OffsetOf(store, store.FindLine(10)), 0u);

  std::uint8_t* ten = store.FindLine(10);
  ASSERT_TRUE(store.Replace(OffsetOf(store, ten), ReadU16(ten + 2), 0, {}));
  EXPECT_EQ(Numbers(store), (std::vector<std::uint16_t>{20}));
  EXPECT_EQ(store.FindLine(10), nullptr);
  EXPECT_EQ(OffsetOf(store, store.FindLine(20)), 0u);
  EXPECT_EQ(store.Size(), 4 + body.size() + 2);
  EXPECT_EQ(ReadU16(store.Data() + store.Size() - 2), 0); // the end mark follows
}

// The program must stay below the area's size: one byte always remains free.
TEST(ProgramRecordsTest, AFullAreaRefusesAndKeepsEveryByte) {
  ProgramStore store;
  const std::vector<std::uint8_t> tooLarge(kProgramAreaSize - 6, kTokPad); // 2 + 4 + body == area
  EXPECT_FALSE(store.Replace(0, 0, 1, tooLarge));
  EXPECT_EQ(store.Size(), 2);
  EXPECT_TRUE(Numbers(store).empty());
  const std::vector<std::uint8_t> largest(kProgramAreaSize - 7, kTokPad);
  EXPECT_TRUE(store.Replace(0, 0, 1, largest));
  EXPECT_EQ(store.Size(), kProgramAreaSize - 1);
}

TEST(ProgramRecordsTest, ARecordMustLieBeforeTheEndMark) {
  ProgramStore store;
  ASSERT_TRUE(store.Replace(0, 0, 5, Body(kPrint)));
  EXPECT_TRUE(store.IsRecord(store.Data()));
  WriteU16(store.Data() + 2, 0x7FFE); // a length that runs past the end mark
  EXPECT_FALSE(store.IsRecord(store.Data()));
  EXPECT_EQ(store.FindLine(5), nullptr);
  WriteU16(store.Data() + 2, 2); // a length shorter than the header
  EXPECT_FALSE(store.IsRecord(store.Data()));
  store.Clear();
  EXPECT_EQ(store.Size(), 2);
  EXPECT_FALSE(store.IsRecord(store.Data()));
}

} // namespace
} // namespace vz
