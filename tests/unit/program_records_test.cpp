// The program store on its own: Replace is the one change of the records, and the
// line index that FindLine uses and the highest number that places ascending
// lines must follow every change.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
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

// The lookup that places a stored line, written as the plain walk it must agree
// with: the first record numbered `number` or more, else where the walk ends.
std::size_t WalkToLineAtOrAfter(const ProgramStore& store, std::uint16_t number) {
  const std::uint8_t* p = store.Data();
  while (store.IsRecord(p) && ReadU16(p) < number) p += ReadU16(p + 2);
  return OffsetOf(store, p);
}

// Lines stored in ascending order are placed without a walk, and the highest
// number that allows it must follow every edit: a random mix of ascending
// stores, stores below, replacements (of the highest line too), deletions,
// appends out of order and repeated numbers, checked after each step against a
// model of the numbers in storage order and against the plain walk.
TEST(ProgramRecordsTest, FindingAPlaceAgreesWithTheWalkAfterEveryEdit) {
  ProgramStore store;
  std::vector<std::uint16_t> model;
  std::mt19937 random(21);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int step = 0; step < 4000; ++step) {
    if (model.size() > 300) {
      store.Clear();
      model.clear();
    }
    const std::uint16_t highest = model.empty() ? 0 : *std::ranges::max_element(model);
    std::vector<std::uint8_t> body = Body(kPrint);
    body.insert(body.begin() + 2, static_cast<std::size_t>(2 * pick(0, 3)), ' ');
    const int action = pick(0, 9);
    if (action == 0 && !model.empty()) { // delete a record, often the highest
      const auto index = pick(0, 1) == 0 ? static_cast<std::size_t>(std::ranges::max_element(model) - model.begin())
                                         : static_cast<std::size_t>(pick(0, static_cast<int>(model.size()) - 1));
      const std::uint8_t* p = store.Data();
      for (std::size_t i = 0; i < index; ++i) p += ReadU16(p + 2);
      ASSERT_TRUE(store.Replace(OffsetOf(store, p), ReadU16(p + 2), 0, {}));
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(index));
    } else if (action == 1) { // a line appended as a load does, in any order
      const auto number = static_cast<std::uint16_t>(pick(0, 1) == 0 ? highest : pick(1, 400));
      if (number == 0) continue;
      ASSERT_TRUE(store.Replace(store.Size() - 2u, 0, number, body));
      model.push_back(number);
    } else { // a line stored as typed: mostly ascending, sometimes below or equal
      const int kind = pick(0, 5);
      const auto number = static_cast<std::uint16_t>(kind == 0   ? pick(1, 400)
                                                     : kind == 1 ? std::max<int>(highest, 1)
                                                                 : highest + pick(1, 3));
      std::uint8_t* p = store.FindLineAtOrAfter(number);
      ASSERT_EQ(OffsetOf(store, p), WalkToLineAtOrAfter(store, number)) << "step " << step;
      const auto at = static_cast<std::size_t>(
          std::find_if(model.begin(), model.end(), [&](std::uint16_t n) { return n >= number; }) - model.begin());
      const bool exists = at < model.size() && model[at] == number;
      ASSERT_TRUE(store.Replace(OffsetOf(store, p), exists ? ReadU16(p + 2) : 0, number, body));
      if (!exists) model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), number);
    }
    ASSERT_EQ(Numbers(store), model) << "step " << step;
    for (const std::uint16_t probe : {0, 1, 200, 401, 0x7FFF, 0xFFFF}) {
      ASSERT_EQ(OffsetOf(store, store.FindLineAtOrAfter(probe)), WalkToLineAtOrAfter(store, probe))
          << "step " << step << ", line " << probe;
    }
    if (!model.empty()) {
      const std::uint16_t top = *std::ranges::max_element(model);
      for (const int probe : {top - 1, static_cast<int>(top), top + 1}) {
        const auto number = static_cast<std::uint16_t>(probe);
        ASSERT_EQ(OffsetOf(store, store.FindLineAtOrAfter(number)), WalkToLineAtOrAfter(store, number))
            << "step " << step << ", line " << probe;
      }
    }
  }
}

} // namespace
} // namespace vz
