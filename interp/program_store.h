// The stored program: line records one after another from the start of the
// program area, closed by a 16-bit 0 end mark, then the free rest of the area
// (which the array @ occupies). A record is its line number (1..32767), its
// length in bytes (header included, even) and its token bytes up to the
// end-of-line byte; being even-sized, every record keeps each byte at the offset
// parity it had in the token line. Records are in no enforced order (a file may
// hold a number twice); Replace is the one routine that changes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "interp/tokens.h"
#include "platform/limits.h"
#include "platform/std_compat.h"

namespace vz {

class ProgramStore {
public:
  using Byte = std::uint8_t;

  ProgramStore();

  Byte* Data() { return area_.data(); }
  const Byte* Data() const { return area_.data(); }
  // The records and the end mark: the bytes before the free rest.
  std::uint16_t Size() const { return size_; }
  std::span<const Byte> Area() const { return {area_.data(), kProgramAreaSize}; }
  std::span<const Byte> Stored() const { return {area_.data(), size_}; }

  // Whether a line's record begins at p: it lies wholly before the end mark, has a
  // line number other than 0 and a length that covers at least its 4-byte header.
  // Every walk along the records stops where this is false, so no byte pattern
  // can make a walk loop or leave the stored program.
  bool IsRecord(const Byte* p) const {
    const auto offset = static_cast<std::size_t>(p - area_.data());
    if (offset + 4 > size_) return false;
    const std::size_t length = ReadU16(p + 2);
    return ReadU16(p) != 0 && length >= 4 && offset + length + 2 <= size_;
  }
  // The first record in storage order numbered `number`, or null.
  Byte* FindLine(std::uint16_t number);
  // The first record numbered `number` or more, or the end mark. A number above
  // every stored one (lines typed or merged in ascending order) is answered
  // without a walk.
  Byte* FindLineAtOrAfter(std::uint16_t number);

  // No records: the end mark alone.
  void Clear();
  // Replaces the `removed` bytes of records at `offset` (a record start or the end
  // mark) with a record numbered `number` of 4 + body.size() bytes, or with nothing
  // when body is empty. False, with nothing changed, when the program would no
  // longer leave room in the area.
  bool Replace(std::size_t offset, std::size_t removed, std::uint16_t number, std::span<const Byte> body);

private:
  static constexpr std::uint16_t kNoLine = 0xFFFF;
  static constexpr std::size_t kLineIndexSize = 32768;

  // Guard bytes after the area hold end marks so that no reader can run past it.
  alignas(4) std::array<Byte, kProgramAreaSize + 8> area_{};
  std::uint16_t size_ = 2;
  // Record offset by line number, for the numbers below lineIndexEnd_; rebuilt
  // when first needed after a change (lineIndexValid_).
  std::unique_ptr<std::uint16_t[]> lineIndex_ = platform::MakeUniqueForOverwrite<std::uint16_t[]>(kLineIndexSize);
  std::size_t lineIndexEnd_ = 0;
  bool lineIndexValid_ = false;
  // The highest number among the records (0 when there are none), when
  // highestLineKnown_; Replace keeps it unless it removes a record that holds it,
  // and the next FindLineAtOrAfter then finds it again by one walk.
  std::uint16_t highestLine_ = 0;
  bool highestLineKnown_ = true;
};

} // namespace vz
