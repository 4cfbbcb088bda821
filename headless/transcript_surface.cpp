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
