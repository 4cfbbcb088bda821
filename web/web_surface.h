// The console surface of the web face. Called from whichever thread changes the
// screen model, it only records in atomic words that something must be shown
// anew (the cells, the graphics plane) and that a beep is due; the page's
// animation frame compares the cells with what it painted last and paints the
// difference, once per frame.
#pragma once

#include <atomic>

#include "console/surface.h"

namespace vz::web {

class WebSurface final : public ConsoleSurface {
public:
  void DrawCell(int, int) override { Changed(); }
  void DrawCells(int, int, int) override { Changed(); }
  void InvalidateRows(int, int) override { Changed(); }
  void ScrollRows(int, int) override { Changed(); }
  void InvalidateAll() override { Changed(); }
  void Beep() override { beep_.store(true, std::memory_order_release); }
  void RepaintGraphics() override {
    plane_.store(true, std::memory_order_release);
    Changed();
  }
  void ShowPixel(int, int, Colour) override { plane_.store(true, std::memory_order_release); }

  // UI thread: whether anything changed since the last call, and the same for
  // the plane and the beep. Each clears its flag before the frame reads the model.
  bool TakeChanged() { return changed_.exchange(false, std::memory_order_acq_rel); }
  bool TakePlane() { return plane_.exchange(false, std::memory_order_acq_rel); }
  bool TakeBeep() { return beep_.exchange(false, std::memory_order_acq_rel); }
  void Changed() { changed_.store(true, std::memory_order_release); }

private:
  std::atomic<bool> changed_{true};
  std::atomic<bool> plane_{true};
  std::atomic<bool> beep_{false};
};

} // namespace vz::web
