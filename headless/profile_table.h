// The table `run --profile` ends with on standard error.
#pragma once

#include <span>
#include <string>

#include "control/line_counts.h"

namespace vz::headless {

// One row per line: its number, entries, statements executed and share of the
// time of all lines, busiest first: by time, then by statements, then by
// entries; lines alike in all three by line number. Every row ends with LF;
// no lines, no table (empty).
std::string ProfileTable(std::span<const LineCount> lines);

} // namespace vz::headless
