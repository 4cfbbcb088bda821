// What a program run from its token bytes and the same program run from its
// compiled steps must leave alike: what was printed, the variables, the program
// area (the array included), the 8 x 8 picture of the plane, every cell of the
// screen and its cursor, and what the console asked of its surface (the cells
// drawn, the rows scrolled and invalidated, the beeps) as far as the surface
// records it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace vz::testing {

// Units for a failure message: printable ASCII as it is, every other unit as \x{...}.
inline std::string ShownUnits(std::u16string_view units) {
  std::string shown;
  for (const char16_t unit : units) {
    if (unit >= 0x20 && unit < 0x7F && unit != u'\\') {
      shown += static_cast<char>(unit);
    } else {
      char hex[16];
      std::snprintf(hex, sizeof hex, "\\x{%X}", static_cast<unsigned>(unit));
      shown += hex;
    }
  }
  return shown;
}

// The first thing the runs left otherwise, named; empty when they agree.
template <class Run>
std::string RunDifference(Run& read, Run& compiled) {
  if (read.Printed() != compiled.Printed()) return "what was printed";
  for (char v = 'A'; v <= 'Z'; ++v)
    if (read.interpreter->Global(v) != compiled.interpreter->Global(v)) return std::string("variable ") + v;
  const auto readArea = read.interpreter->ProgramArea(), compiledArea = compiled.interpreter->ProgramArea();
  if (!std::equal(readArea.begin(), readArea.end(), compiledArea.begin(), compiledArea.end())) return "program area";
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (read.plane.GetPixel(x, y) != compiled.plane.GetPixel(x, y)) return "plane";
  const Screen &a = read.screen, &b = compiled.screen;
  if (a.columns != b.columns || a.rows != b.rows || a.cursorColumn != b.cursorColumn || a.cursorRow != b.cursorRow)
    return "screen size or cursor";
  for (int row = 0; row < a.rows; ++row)
    for (int column = 0; column < a.columns; ++column)
      if (a.cellChar[Screen::CellIndex(column, row)] != b.cellChar[Screen::CellIndex(column, row)])
        return "cell " + std::to_string(column) + "," + std::to_string(row);
  const auto& s = read.surface;
  const auto& t = compiled.surface;
  // The cells drawn, in order; how many writes a print's text took may differ.
  if constexpr (requires { s.drawn; })
    if (s.drawn != t.drawn || s.invalidated != t.invalidated) return "cells drawn";
  if constexpr (requires { s.scrolled; })
    if (s.scrolled != t.scrolled || s.allInvalidated != t.allInvalidated || s.beeps != t.beeps)
      return "rows scrolled or beeps";
  return {};
}

} // namespace vz::testing
