// The console surface of the window. Called from whichever thread changes the
// screen model, it never touches a Qt object there: it only records, in one
// atomic word, which rows (and whether the picture, the whole window, a beep or
// the composition position) must be shown anew, and asks the UI thread once for
// a repaint. Any number of changes made before the UI thread gets to it are
// shown by that single repaint.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include <QObject>
#include <QPointer>

#include "console/screen.h"
#include "console/surface.h"
#include "shell/posted_call.h"

namespace vz::shell {

// What a repaint request carries: one bit for each row the cell arrays hold,
// then the flags.
struct DirtySet {
  static_assert(kMaxScreenSize + 4 <= 64, "the rows and the four flags fit one word");
  static constexpr std::uint64_t kRowMask = (std::uint64_t{1} << kMaxScreenSize) - 1;
  static constexpr std::uint64_t kGraphics = std::uint64_t{1} << kMaxScreenSize;
  static constexpr std::uint64_t kAll = kGraphics << 1;
  static constexpr std::uint64_t kBeep = kGraphics << 2;
  static constexpr std::uint64_t kComposition = kGraphics << 3;

  std::uint64_t bits = 0;

  bool Row(int row) const { return row >= 0 && row < kMaxScreenSize && (bits >> row) & 1; }
  bool Has(std::uint64_t flag) const { return (bits & flag) != 0; }
  static std::uint64_t Rows(int first, int last);
};

class WindowSurface final : public ConsoleSurface {
public:
  // `flush` runs on the receiver's thread with everything recorded since the
  // last flush. Requests made after the receiver is gone are dropped.
  void Connect(QObject* receiver, std::function<void(DirtySet)> flush);

  void DrawCell(int column, int row) override;
  void DrawCells(int column, int row, int count) override;
  void InvalidateRows(int firstRow, int lastRow) override;
  void ScrollRows(int top, int count) override;
  void InvalidateAll() override;
  void Beep() override;
  void PlaceComposition() override;
  void RepaintGraphics() override;
  void ShowPixel(int x, int y, Colour colour) override;

  // Takes what has been recorded (UI thread); used by the flush and by tests.
  DirtySet Take();
  // How many repaint requests have been posted; the coalescing shows in it.
  std::uint64_t PostedRequests() const { return posted_.load(std::memory_order_relaxed); }

private:
  void Mark(std::uint64_t bits);

  std::atomic<std::uint64_t> dirty_{0};
  std::atomic<bool> pending_{false};
  std::atomic<std::uint64_t> posted_{0};
  PostedCallHandle request_;
};

} // namespace vz::shell
