#include "headless/transcript_surface.h"

#include <chrono>

namespace vz::headless {

void TranscriptSurface::Transcript(char16_t unit, bool typed) {
  if (writer_ == nullptr || unit == 13 || (typed && !writeTyped_)) return;
  encoder_.Put(unit, pending_);
  if (pending_.size() >= 4096) {
    writer_->Write(pending_);
    pending_.clear();
  }
  // A program that prints for a long time without asking for input still shows
  // its output as it goes, a few times a second.
  if (unit == u'\n') {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastFlush_ >= std::chrono::milliseconds(100)) Flush(false);
  }
}

void TranscriptSurface::Flush(bool end) {
  if (writer_ == nullptr) return;
  if (end) encoder_.Finish(pending_);
  writer_->Write(pending_);
  pending_.clear();
  writer_->Flush();
  lastFlush_ = std::chrono::steady_clock::now();
}

} // namespace vz::headless
