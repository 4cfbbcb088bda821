#include "interp/program_store.h"

#include <algorithm>
#include <cstring>

namespace vz {

ProgramStore::ProgramStore() {
  // Past the area's end stand an end-of-line byte and end marks, so that a reader
  // that ever ran off the last record would stop there.
  area_[kProgramAreaSize] = kTokEol;
}

// Lines are found through an index of the record offset of every line number up
// to the highest one, built after each change of the program by walks of the
// chain. With repeated numbers (possible after a load) the first record in storage
// order is indexed.
ProgramStore::Byte* ProgramStore::FindLine(std::uint16_t number) {
  if (number == 0 || number > 32767) return nullptr;
  if (!lineIndexValid_) {
    std::size_t end = 1;
    for (Byte* p = area_.data(); IsRecord(p); p += ReadU16(p + 2))
      end = std::max<std::size_t>(end, (ReadU16(p) & 0x7FFF) + 1u);
    std::fill_n(lineIndex_.get(), end, kNoLine);
    for (Byte* p = area_.data(); IsRecord(p); p += ReadU16(p + 2)) {
      std::uint16_t& slot = lineIndex_[ReadU16(p) & 0x7FFF];
      if (slot == kNoLine) slot = static_cast<std::uint16_t>(p - area_.data());
    }
    lineIndexEnd_ = end;
    lineIndexValid_ = true;
  }
  if (number >= lineIndexEnd_) return nullptr;
  const std::uint16_t offset = lineIndex_[number];
  return offset == kNoLine ? nullptr : area_.data() + offset;
}

ProgramStore::Byte* ProgramStore::FindLineAtOrAfter(std::uint16_t number) {
  if (!highestLineKnown_) {
    highestLine_ = 0;
    for (const Byte* p = area_.data(); IsRecord(p); p += ReadU16(p + 2))
      highestLine_ = std::max(highestLine_, ReadU16(p));
    highestLineKnown_ = true;
  }
  // No record numbered `number` or more: the walk would end at the end mark.
  if (number > highestLine_) return area_.data() + (size_ - 2u);
  Byte* p = area_.data();
  for (; IsRecord(p); p += ReadU16(p + 2))
    if (ReadU16(p) >= number) return p;
  return p;
}

void ProgramStore::Clear() {
  WriteU16(area_.data(), 0);
  size_ = 2;
  lineIndexValid_ = false;
  highestLine_ = 0;
  highestLineKnown_ = true;
}

bool ProgramStore::Replace(std::size_t offset, std::size_t removed, std::uint16_t number, std::span<const Byte> body) {
  const std::size_t inserted = body.empty() ? 0 : 4 + body.size();
  if (size_ + inserted - removed >= kProgramAreaSize) return false;
  Byte* const at = area_.data() + offset;
  // A highest number that was removed is found again by the next lookup's walk
  // (kept, it would only send later stores below it on needless walks). The step
  // of at least a header keeps this scan inside the removed bytes.
  for (const Byte* p = at; highestLineKnown_ && p < at + removed; p += std::max<std::size_t>(4, ReadU16(p + 2)))
    if (ReadU16(p) >= highestLine_) highestLineKnown_ = false;
  std::memmove(at + inserted, at + removed, size_ - (offset + removed));
  size_ = static_cast<std::uint16_t>(size_ + inserted - removed);
  if (inserted != 0) {
    WriteU16(at, number);
    WriteU16(at + 2, static_cast<std::uint16_t>(inserted));
    std::memcpy(at + 4, body.data(), body.size());
    highestLine_ = std::max(highestLine_, number);
  }
  lineIndexValid_ = false;
  return true;
}

} // namespace vz
