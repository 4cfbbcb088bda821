#include "headless/transcript_surface.h"

namespace vz::headless {

void TranscriptSurface::Transcript(char16_t unit, bool typed) {
  if (writer_ == nullptr || unit == 13 || (typed && !writeTyped_)) return;
  if (unit < 0x80 && !encoder_.Waiting()) {
    writer_->Put(static_cast<char>(unit));
    return;
  }
  encoded_.clear();
  encoder_.Put(unit, encoded_);
  writer_->Write(encoded_);
}

void TranscriptSurface::TranscriptRun(std::u16string_view units, bool typed) {
  if (writer_ == nullptr || (typed && !writeTyped_)) return;
  // Plain text goes straight to the writer; the rest of the run, if any, from
  // the first unit that is not plain, one unit at a time.
  if (!encoder_.Waiting()) {
    units.remove_prefix(writer_->WriteNarrowWhile(units, [](char16_t unit) { return unit < 0x80 && unit != 13; }));
    if (units.empty()) return;
  }
  encoded_.clear();
  for (const char16_t unit : units) {
    if (unit == 13) continue;
    if (unit < 0x80 && !encoder_.Waiting()) {
      encoded_.push_back(static_cast<char>(unit));
    } else {
      encoder_.Put(unit, encoded_);
    }
  }
  writer_->Write(encoded_);
}

void TranscriptSurface::TranscriptNarrowRun(std::u16string_view units, bool typed) {
  if (writer_ == nullptr || (typed && !writeTyped_)) return;
  if (encoder_.Waiting()) return TranscriptRun(units, typed); // the waiting unit goes out first
  writer_->WriteNarrow(units);
}

void TranscriptSurface::Flush(bool end) {
  if (writer_ == nullptr) return;
  if (end) {
    encoded_.clear();
    encoder_.Finish(encoded_);
    writer_->Write(encoded_);
  }
  writer_->Flush();
}

} // namespace vz::headless
