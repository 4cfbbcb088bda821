#include "shell/window_surface.h"

#include <algorithm>

namespace vz::shell {

std::uint64_t DirtySet::Rows(int first, int last) {
  first = std::max(first, 0);
  last = std::min(last, kMaxScreenSize - 1);
  if (first > last) return 0;
  const std::uint64_t upTo = (std::uint64_t{2} << last) - 1;   // bits 0..last
  const std::uint64_t below = (std::uint64_t{1} << first) - 1; // bits 0..first-1
  return upTo & ~below;
}

void WindowSurface::Connect(QObject* receiver, std::function<void(DirtySet)> flush) {
  request_.Connect(receiver, [this, flush = std::move(flush)] { flush(Take()); });
}

void WindowSurface::Mark(std::uint64_t bits) {
  dirty_.fetch_or(bits, std::memory_order_release);
  // One request in flight at a time: whoever finds none pending posts it.
  if (pending_.exchange(true, std::memory_order_acq_rel)) return;
  if (!request_.Post()) {
    pending_.store(false);
    return;
  }
  posted_.fetch_add(1, std::memory_order_relaxed);
}

DirtySet WindowSurface::Take() {
  // Cleared before the bits are read: a change recorded after this point posts
  // a new request, so nothing is left unshown.
  pending_.store(false, std::memory_order_release);
  return DirtySet{dirty_.exchange(0, std::memory_order_acq_rel)};
}

void WindowSurface::DrawCell(int /*column*/, int row) { Mark(DirtySet::Rows(row, row)); }

void WindowSurface::DrawCells(int /*column*/, int row, int /*count*/) { Mark(DirtySet::Rows(row, row)); }

void WindowSurface::InvalidateRows(int firstRow, int lastRow) { Mark(DirtySet::Rows(firstRow, lastRow)); }

void WindowSurface::ScrollRows(int top, int count) { Mark(DirtySet::Rows(top, top + count - 1)); }

void WindowSurface::InvalidateAll() { Mark(DirtySet::kAll); }

void WindowSurface::Beep() { Mark(DirtySet::kBeep); }

void WindowSurface::PlaceComposition() { Mark(DirtySet::kComposition); }

void WindowSurface::RepaintGraphics() { Mark(DirtySet::kAll | DirtySet::kGraphics); }

void WindowSurface::ShowPixel(int /*x*/, int /*y*/, Colour /*colour*/) { Mark(DirtySet::kGraphics); }

} // namespace vz::shell
