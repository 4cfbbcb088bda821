// The headless console surface: it draws nothing and turns the console's
// transcript into UTF-8 on a writer. Carriage returns never reach it; lone
// surrogates come out as U+FFFD. Typed characters can be left out (when the
// terminal has echoed them already).
//
// Called by whichever thread changes the console; the input protocol keeps the
// two threads from writing at the same time.
#pragma once

#include <string>
#include <string_view>

#include "console/surface.h"
#include "headless/output_writer.h"
#include "platform/utf8.h"

namespace vz::headless {

class TranscriptSurface final : public ConsoleSurface {
public:
  // writer null: no transcript at all.
  explicit TranscriptSurface(OutputWriter* writer) : writer_(writer) {}

  void SetWriteTyped(bool writeTyped) { writeTyped_ = writeTyped; }

  void DrawCell(int, int) override {}
  void InvalidateRows(int, int) override {}
  void ScrollRows(int, int) override {}
  void InvalidateAll() override {}
  void Beep() override {}
  void Transcript(char16_t unit, bool typed) override;
  void TranscriptRun(std::u16string_view units, bool typed) override;
  void TranscriptNarrowRun(std::u16string_view units, bool typed) override;
  // Nothing is painted, and only the thread that changes the console touches
  // its cells.
  bool Paints() const override { return false; }

  // Writes out what has been written (the writer's flusher does so every few
  // milliseconds anyway); a high surrogate still waiting for its partner stays
  // back unless the transcript ends.
  void Flush(bool end);

private:
  OutputWriter* writer_;
  bool writeTyped_ = true;
  Utf16Encoder encoder_;
  std::string encoded_; // the bytes of a unit or a run on their way to the writer
};

} // namespace vz::headless
