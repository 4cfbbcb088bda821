/*
 * Turns per-line counts into a right-aligned text table. The rows are copied and sorted, every
 * cell is formatted as text, and only then are the column widths taken, since a width depends on
 * the longest cell; the heading and the rows then go through the same padding.
 */
#include "headless/profile_table.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace vz::headless {
namespace {

std::string RightAligned(const std::string& text, std::size_t width) {
  // The comparison comes first because the sizes are unsigned: a text longer than `width` would
  // otherwise wrap to a huge count of blanks.
  return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// The share of `part` in `whole` to a tenth of a per cent, as "12.3%".
std::string Share(std::uint64_t part, std::uint64_t whole) {
  // A total of 0 gives 0.0% rather than a division of zero by zero; 1 of 3 gives 33.3%.
  const double share = whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
  std::array<char, 16> text{};
  std::snprintf(text.data(), text.size(), "%.1f%%", share);
  return text.data();
}

} // namespace

std::string ProfileTable(std::span<const LineCount> lines) {
  if (lines.empty()) return {};
  std::vector<LineCount> rows(lines.begin(), lines.end());
  std::sort(rows.begin(), rows.end(), [](const LineCount& a, const LineCount& b) {
    if (a.nanoseconds != b.nanoseconds) return a.nanoseconds > b.nanoseconds;
    if (a.statements != b.statements) return a.statements > b.statements;
    if (a.entries != b.entries) return a.entries > b.entries;
    // std::sort does not keep the order of equal elements, so the line number settles ties.
    return a.line < b.line;
  });
  std::uint64_t total = 0;
  for (const LineCount& row : rows) total += row.nanoseconds;

  const std::array<std::string, 4> heads{"line", "entries", "statements", "time"};
  std::vector<std::array<std::string, 4>> cells;
  cells.reserve(rows.size());
  for (const LineCount& row : rows) {
    cells.push_back({std::to_string(row.line), std::to_string(row.entries), std::to_string(row.statements),
                     Share(row.nanoseconds, total)});
  }
  std::array<std::size_t, 4> widths{};
  for (std::size_t c = 0; c < widths.size(); ++c) {
    // The heading sets the least width: "statements" takes 10, so a count of 1500 gets 6 blanks
    // before it.
    widths[c] = heads[c].size();
    for (const auto& row : cells) widths[c] = std::max(widths[c], row[c].size());
  }
  std::string table;
  auto append = [&](const std::array<std::string, 4>& row) {
    for (std::size_t c = 0; c < row.size(); ++c) table += (c == 0 ? "" : "  ") + RightAligned(row[c], widths[c]);
    table += '\n';
  };
  append(heads);
  for (const auto& row : cells) append(row);
  return table;
}

} // namespace vz::headless
