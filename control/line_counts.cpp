/*
 * Charges every statement start, and the time until the next one, to the line whose record holds
 * the statement's offset. AtStatement closes the interval that was running, then asks SlotHolding
 * for the new line's slot; that tries the record found last and otherwise searches the starts
 * FindRecordStarts collected. Slots are pointers into counts_, a std::map, so adding other lines
 * leaves them valid. The last statement's time is counted only once Finish is called.
 */
#include "control/line_counts.h"

#include <algorithm>
#include <chrono>

namespace vz {
namespace {

// Whether a record begins at `offset` of the stored program (its first `size`
// bytes): wholly before the end mark, numbered, at least its header long. A walk
// that stops where this is false cannot loop or leave the program.
bool IsRecordAt(std::span<const std::uint8_t> area, std::size_t size, std::size_t offset) {
  // The number and the length, two bytes each, must lie inside the program before they are read.
  if (offset + 4 > size) return false;
  const std::size_t length = ReadU16(area.data() + offset + 2);
  // The 2 keeps room for the end mark. With size 12, a record of length 10 at 0 passes (10 + 2 <=
  // 12), and a walk stops at 10 because 10 + 4 > 12.
  return ReadU16(area.data() + offset) != 0 && length >= 4 && offset + length + 2 <= size;
}

} // namespace

std::uint64_t LineCounts::SteadyNanoseconds() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

LineCounts::LineCounts(const Interpreter& interpreter, Clock clock) : interpreter_(interpreter), clock_(clock) {}

StatementObserver::Verdict LineCounts::AtStatement(const StatementPlace& place) {
  if (place.lineEnd) {
    // A line of separators only: entered, but the statement before runs on.
    ++Slot(place.line).entries;
    if (entered_) entered_(place.line);
    return Verdict::kRun;
  }
  const std::uint64_t now = clock_();
  // One clock reading ends the old interval and begins the new one: starts at 100 and 250 give the
  // first statement 150. The entered_ callback below falls into the new statement's time.
  if (running_ != nullptr) running_->nanoseconds += now - runningSince_;
  running_ = nullptr;
  runningSince_ = now;
  if (place.directMode) {
    // An edit may leave size and file mark as they were, so those two alone would not show it.
    recordStartsKnown_ = false;
    return Verdict::kRun;
  }
  if (place.lineStart && place.line != 0) {
    ++Slot(place.line).entries;
    if (entered_) entered_(place.line);
  }
  // Null when no record holds the offset; the statement and its time are then not counted.
  running_ = SlotHolding(place.offset);
  if (running_ != nullptr) ++running_->statements;
  return Verdict::kRun;
}

void LineCounts::Finish() {
  if (running_ != nullptr) running_->nanoseconds += clock_() - runningSince_;
  running_ = nullptr;
}

// Emptying counts_ destroys what the slot pointers refer to. recordSlots_ may keep its old
// pointers, because clearing recordStartsKnown_ makes FindRecordStarts reset them before they are
// used.
void LineCounts::Clear() {
  counts_.clear();
  recordStartsKnown_ = false;
  recordSlot_ = nullptr;
  running_ = nullptr;
}

void LineCounts::AddProgramLines() {
  const std::span<const std::uint8_t> area = interpreter_.ProgramArea();
  const std::size_t size = interpreter_.ProgramSize();
  for (std::size_t start = 0; IsRecordAt(area, size, start); start += ReadU16(area.data() + start + 2)) {
    // Creates a zero entry for a line not yet counted and leaves existing counts alone.
    Slot(ReadU16(area.data() + start));
  }
}

std::vector<LineCount> LineCounts::Lines() const {
  std::vector<LineCount> lines;
  lines.reserve(counts_.size());
  for (const auto& [line, count] : counts_) lines.push_back(count);
  return lines;
}

LineCount LineCounts::Of(std::uint16_t line) const {
  const auto found = counts_.find(line);
  return found != counts_.end() ? found->second : LineCount{line};
}

LineCount& LineCounts::Slot(std::uint16_t line) {
  LineCount& count = counts_[line];
  count.line = line;
  return count;
}

// Compares the header now in the program with the number and end remembered. A line replaced by
// one of the same number and length passes too, and its slot is still the right one.
bool LineCounts::RecordStillStands() const {
  const std::span<const std::uint8_t> area = interpreter_.ProgramArea();
  return recordSlot_ != nullptr && IsRecordAt(area, interpreter_.ProgramSize(), recordStart_) &&
         ReadU16(area.data() + recordStart_) == recordSlot_->line &&
         recordStart_ + ReadU16(area.data() + recordStart_ + 2) == recordEnd_;
}

void LineCounts::FindRecordStarts() {
  const std::span<const std::uint8_t> area = interpreter_.ProgramArea();
  const std::size_t size = interpreter_.ProgramSize();
  recordStarts_.clear();
  for (std::size_t start = 0; IsRecordAt(area, size, start); start += ReadU16(area.data() + start + 2)) {
    recordStarts_.push_back(static_cast<std::uint16_t>(start));
  }
  // Kept parallel to recordStarts_: one index serves both, and SlotHolding fills a slot when first
  // needed.
  recordSlots_.assign(recordStarts_.size(), nullptr);
  recordStartsKnown_ = true;
  startsProgramSize_ = interpreter_.ProgramSize();
  startsFileMark_ = interpreter_.ProgramFileMark();
}

LineCount* LineCounts::SlotHolding(std::uint16_t offset) {
  if (offset >= recordStart_ && offset < recordEnd_ && RecordStillStands()) return recordSlot_;
  // A statement in another line, or a program changed since: the record that
  // begins last at or before the offset, if it holds it.
  const std::span<const std::uint8_t> area = interpreter_.ProgramArea();
  const std::size_t size = interpreter_.ProgramSize();
  // The first pass may use remembered starts that no longer fit; if it fails, the second rebuilds
  // them. Failing again means no record holds the offset.
  for (int walk = 0; walk < 2; ++walk) {
    if (!recordStartsKnown_ || startsProgramSize_ != size || startsFileMark_ != interpreter_.ProgramFileMark()) {
      FindRecordStarts();
    }
    // With starts 0, 10 and 30, offset 17 finds 30, and one step back gives the record at 10.
    const auto after = std::upper_bound(recordStarts_.begin(), recordStarts_.end(), offset);
    if (after != recordStarts_.begin()) {
      const auto index = static_cast<std::size_t>(after - 1 - recordStarts_.begin());
      const std::size_t start = recordStarts_[index];
      if (IsRecordAt(area, size, start) && offset < start + ReadU16(area.data() + start + 2)) {
        const std::uint16_t line = ReadU16(area.data() + start);
        LineCount*& slot = recordSlots_[index];
        if (slot == nullptr || slot->line != line) slot = &Slot(line);
        recordStart_ = static_cast<std::uint16_t>(start);
        recordEnd_ = static_cast<std::uint16_t>(start + ReadU16(area.data() + start + 2));
        recordSlot_ = slot;
        return recordSlot_;
      }
    }
    recordStartsKnown_ = false;
  }
  return nullptr;
}

} // namespace vz
