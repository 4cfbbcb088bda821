// How many colours a terminal shows, as its terminfo entry says (what `tput
// colors` prints), read from the compiled entry in the terminfo database
// without a library: the folders $TERMINFO, ~/.terminfo, $TERMINFO_DIRS and the
// system's, each holding FIRST-LETTER/NAME (or the letter's hex code/NAME).
// The entry's bytes are read bounded and checked, whatever they hold.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vz::terminal {

// The colour count of a compiled entry (the legacy and the 32-bit number
// formats): 0 when the entry has none; nothing when the bytes are no entry.
std::optional<int> ColoursOfEntry(std::span<const std::uint8_t> bytes);

// Where entries are looked for, in order.
struct TerminfoPlaces {
  std::string terminfo;     // $TERMINFO
  std::string home;         // $HOME
  std::string terminfoDirs; // $TERMINFO_DIRS: folders split by ':', an empty one the system's
};
TerminfoPlaces TerminfoPlacesFromEnvironment();

// The colour count of the entry for `term`; nothing when no entry is found (a
// name that could leave the folders, with a '/' or a leading '.', is none).
std::optional<int> TerminfoColours(std::string_view term, const TerminfoPlaces& places);

} // namespace vz::terminal
