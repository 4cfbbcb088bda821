// Formatted output: a format with %d %x %s %c (one argument each, in order; %%
// for a percent sign) written to an output stream in pieces of a bounded buffer,
// so that text of any length is written whole and nothing is allocated.
#pragma once

#include <initializer_list>
#include <string_view>

#include "files/line_streams.h"

namespace vz {

struct FormatArg {
  long number = 0;
  std::u16string_view text{};
  FormatArg(long n) : number(n) {}
  FormatArg(int n) : number(n) {}
  FormatArg(unsigned n) : number(n) {}
  FormatArg(std::u16string_view t) : text(t) {}
  FormatArg(const char16_t* t) : text(t) {}
};

// Writes `format` with its conversions filled in. A conversion without an
// argument takes 0 (or empty text); an unknown conversion is written as it
// stands. False when a write failed (the rest is still attempted).
bool FormatTo(OutputStream& out, std::u16string_view format, std::initializer_list<FormatArg> args = {});

} // namespace vz
