// The fakes the unit tests put in place of a face: a console surface that records
// what the model asks of it (with helpers to put text into a screen and read it
// back), UI ports that ignore or record what the interpreter and the keyboard
// logic post, and an output stream that collects what is written to it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "console/surface.h"
#include "control/ui_port.h"
#include "files/line_streams.h"

namespace vz::testing {

struct CellCall {
  int column, row;
  friend bool operator==(const CellCall&, const CellCall&) = default;
};
struct RowsCall {
  int first, second;
  friend bool operator==(const RowsCall&, const RowsCall&) = default;
};
struct PixelCall {
  int x, y;
  Colour colour;
  friend bool operator==(const PixelCall&, const PixelCall&) = default;
};

class RecordingSurface final : public ConsoleSurface {
public:
  void BeginOutput() override { ++begins; }
  void EndOutput() override { ++ends; }
  void DrawCell(int column, int row) override { drawn.push_back({column, row}); }
  void InvalidateRows(int firstRow, int lastRow) override { invalidated.push_back({firstRow, lastRow}); }
  void ScrollRows(int top, int count) override { scrolled.push_back({top, count}); }
  void InvalidateAll() override { ++allInvalidated; }
  void Beep() override { ++beeps; }
  void PlaceComposition() override { ++compositions; }
  void RepaintGraphics() override { ++graphicsRepaints; }
  void ShowPixel(int x, int y, Colour colour) override { pixels.push_back({x, y, colour}); }
  void Transcript(char16_t unit, bool typed) override { (typed ? typedText : printedText).push_back(unit); }

  void Reset() { *this = RecordingSurface{}; }

  int begins = 0, ends = 0, allInvalidated = 0, beeps = 0, compositions = 0;
  int graphicsRepaints = 0;
  std::vector<CellCall> drawn;
  std::vector<RowsCall> invalidated;
  std::vector<RowsCall> scrolled; // (top, count)
  std::vector<PixelCall> pixels;
  std::u16string printedText; // transcript units with typed = false
  std::u16string typedText;   // transcript units with typed = true
};

// A surface that draws nothing; it records what the screen reports besides
// the cells. paints false: a face that only takes the transcript, whose cells
// the screen writes with plain stores.
class RunSurface : public NullSurface {
public:
  explicit RunSurface(bool paints = true) : paints_(paints) {}
  bool Paints() const override { return paints_; }
  void ScrollRows(int top, int count) override { scrolled.push_back({top, count}); }
  void InvalidateAll() override { ++allInvalidated; }
  void Beep() override { ++beeps; }
  void Transcript(char16_t unit, bool typed) override { (typed ? typedText : printedText).push_back(unit); }

  int allInvalidated = 0, beeps = 0;
  std::vector<RowsCall> scrolled; // (top, count)
  std::u16string printedText;     // transcript units with typed = false
  std::u16string typedText;       // transcript units with typed = true

private:
  bool paints_;
};

// A RunSurface of a face that only takes the transcript.
class TranscriptOnlySurface final : public RunSurface {
public:
  TranscriptOnlySurface() : RunSurface(false) {}
};

// The characters of columns 0..columns-1 of a row, 0 cells shown as blanks,
// trailing blanks removed.
inline std::u16string RowText(const Screen& screen, int row) {
  std::u16string text;
  for (int c = 0; c < screen.columns; ++c) {
    const char16_t ch = screen.cellChar[Screen::CellIndex(c, row)];
    text.push_back(ch == 0 ? u' ' : ch);
  }
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

// Stores text into a row directly (no output effects), starting at column 0.
inline void FillRow(Screen& screen, int row, std::u16string_view text) {
  for (int c = 0; c < static_cast<int>(text.size()); ++c) { screen.WriteCell(c, row, text[c], false); }
}

// A UI port that records what is posted: the input requests (which the test's
// thread can wait for, one by one or by their count), the characters, the blink
// timer's state and the cells repainted. Posts may come from any thread.
class RecordingUi final : public UiPort {
public:
  void PostInputRequest(InputKind kind) override {
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(kind);
      ++requestCount_;
    }
    posted_.notify_all();
  }
  void PostChar(char16_t ch) override { chars.push_back(ch); }
  void PostClose() override {}
  void StartBlinkTimer() override { timerRunning = true; }
  void StopBlinkTimer() override { timerRunning = false; }
  void RepaintCell(int column, int row) override { repainted.push_back({column, row}); }

  // The next request not yet taken, or nothing when none arrives in time.
  std::optional<InputKind> NextRequest(std::chrono::milliseconds within = std::chrono::seconds(2)) {
    std::unique_lock lock(mutex_);
    if (!posted_.wait_for(lock, within, [this] { return !requests_.empty(); })) return std::nullopt;
    const InputKind kind = requests_.front();
    requests_.pop_front();
    return kind;
  }
  // Waits until `number` requests have been posted in all.
  void WaitForRequests(int number) {
    std::unique_lock lock(mutex_);
    posted_.wait(lock, [&] { return requestCount_ >= number; });
  }

  std::u16string chars;
  bool timerRunning = false;
  std::vector<CellCall> repainted;

private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<InputKind> requests_;
  int requestCount_ = 0;
};

// Collects the text written to a stream (a listing, formatted output).
using CapturedText = TextStream;

} // namespace vz::testing
