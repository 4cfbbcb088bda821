#include "headless/transcript_surface.h"

namespace vz::headless {

void TranscriptSurface::Transcript(char16_t unit, bool typed) {
  if (writer_ == nullptr || unit == 13 || (typed && !writeTyped_)) return;
  encoder_.Put(unit, pending_);
  if (pending_.size() >= 4096) {
    writer_->Write(pending_);
    pending_.clear();
  }
}

void TranscriptSurface::Flush(bool end) {
  if (writer_ == nullptr) return;
  if (end) encoder_.Finish(pending_);
  writer_->Write(pending_);
  pending_.clear();
  writer_->Flush();
}

} // namespace vz::headless
