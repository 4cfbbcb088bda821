#include "console/surface.h"

namespace vz {

// Out of line, so that a call through the interface is not compiled as a
// guess at these bodies.

void ConsoleSurface::TranscriptRun(std::u16string_view units, bool typed) {
  for (const char16_t unit : units) Transcript(unit, typed);
}

void ConsoleSurface::TranscriptNarrowRun(std::u16string_view units, bool typed) { TranscriptRun(units, typed); }

} // namespace vz
