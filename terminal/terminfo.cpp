/*
 * Finds a terminal's colour count by trying terminfo folders in order and decoding the entry found
 * there. TerminfoColours vets the name and walks the folders; ColoursInFolder builds the path,
 * ReadEntry loads a bounded copy and ColoursOfEntry decodes it. An empty result sends the search
 * on to the next folder, while 0 is an answer and ends it.
 */
#include "terminal/terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace vz::terminal {

namespace {

constexpr int kLegacyMagic = 0432;           // numbers of 16 bits
constexpr int kExtendedMagic = 01036;        // numbers of 32 bits
constexpr std::size_t kColoursIndex = 13;    // "colors" among the standard numbers
constexpr std::size_t kLongestEntry = 32768; // the format's own limit
constexpr std::array<std::string_view, 3> kSystemFolders = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};

// Little-endian and signed: FE FF gives 0xFFFE, so 65534 - 65536 = -2. The caller must have
// checked that at + 1 is in range.
int Short(std::span<const std::uint8_t> bytes, std::size_t at) {
  const int value = bytes[at] | bytes[at + 1] << 8;
  return value >= 0x8000 ? value - 0x10000 : value;
}

// The bytes of a regular file, at most kLongestEntry of them; nothing when it
// cannot be read or is longer.
std::optional<std::vector<std::uint8_t>> ReadEntry(const std::string& path) {
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer, before fstat can turn it
  // away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::optional<std::vector<std::uint8_t>> bytes;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    // The spare byte tells a file of exactly the limit from a longer one, which fills the buffer
    // and is refused.
    std::vector<std::uint8_t> buffer(kLongestEntry + 1);
    std::size_t size = 0;
    for (ssize_t n; size < buffer.size() && (n = ::read(fd, buffer.data() + size, buffer.size() - size)) > 0;) {
      size += static_cast<std::size_t>(n);
    }
    if (size <= kLongestEntry) {
      buffer.resize(size);
      bytes = std::move(buffer);
    }
  }
  ::close(fd);
  return bytes;
}

std::optional<int> ColoursInFolder(const std::string& folder, std::string_view term) {
  if (folder.empty()) return std::nullopt;
  std::array<char, 3> hex{};
  // The cast keeps a byte above 0x7F from being sign-extended; 'x' gives "78".
  std::snprintf(hex.data(), hex.size(), "%02x", static_cast<unsigned char>(term[0]));
  for (const std::string& letter : {std::string(1, term[0]), std::string(hex.data())}) {
    if (const auto bytes = ReadEntry(folder + "/" + letter + "/" + std::string(term))) return ColoursOfEntry(*bytes);
  }
  return std::nullopt;
}

} // namespace

std::optional<int> ColoursOfEntry(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 12) return std::nullopt;
  const int magic = Short(bytes, 0);
  if (magic != kLegacyMagic && magic != kExtendedMagic) return std::nullopt;
  const int names = Short(bytes, 2), booleans = Short(bytes, 4), numbers = Short(bytes, 6);
  if (names < 0 || booleans < 0 || numbers < 0) return std::nullopt;
  // With 20 bytes of names and 37 booleans, 12 + 57 = 69 is padded to 70; the colours are then at
  // 70 + 26 = 96, or at 70 + 52 = 122 with 32-bit numbers.
  std::size_t at = 12 + static_cast<std::size_t>(names) + static_cast<std::size_t>(booleans);
  at += at % 2; // numbers start on an even byte
  if (static_cast<std::size_t>(numbers) <= kColoursIndex) return 0;
  const std::size_t width = magic == kExtendedMagic ? 4 : 2;
  at += kColoursIndex * width;
  // Also catches names or booleans that run past the end, since the offset includes their lengths.
  if (at + width > bytes.size()) return std::nullopt;
  long value = Short(bytes, at);
  // The top byte is widened to unsigned first, as shifting 0x80 or more by 24 would overflow an
  // int.
  if (width == 4)
    value = static_cast<std::int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                      static_cast<std::uint32_t>(bytes[at + 3]) << 24);
  return value > 0 ? static_cast<int>(value) : 0; // -1 absent, -2 cancelled
}

TerminfoPlaces TerminfoPlacesFromEnvironment() {
  const auto get = [](const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
  };
  return TerminfoPlaces{get("TERMINFO"), get("HOME"), get("TERMINFO_DIRS")};
}

std::optional<int> TerminfoColours(std::string_view term, const TerminfoPlaces& places) {
  // ColoursInFolder reads term[0], so an empty name must stop here.
  if (term.empty() || term.size() > 255 || term[0] == '.' || term.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  if (const auto colours = ColoursInFolder(places.terminfo, term)) return colours;
  if (!places.home.empty()) {
    if (const auto colours = ColoursInFolder(places.home + "/.terminfo", term)) return colours;
  }
  const auto inSystemFolders = [term]() -> std::optional<int> {
    for (const std::string_view system : kSystemFolders) {
      if (const auto colours = ColoursInFolder(std::string(system), term)) return colours;
    }
    return std::nullopt;
  };
  // An empty folder of the list stands for the system's; they come last anyway.
  std::string_view dirs = places.terminfoDirs;
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string folder(dirs.substr(0, colon));
    const auto colours = folder.empty() ? inSystemFolders() : ColoursInFolder(folder, term);
    if (colours) return colours;
    // Without this break, npos + 1 would wrap to 0 and the last folder would be tried forever.
    if (colon == std::string_view::npos) break;
    dirs.remove_prefix(colon + 1);
  }
  // Also serves a list ending in ':', whose last empty folder the loop doesn't visit.
  if (const auto colours = inSystemFolders()) return colours;
  return std::nullopt;
}

} // namespace vz::terminal
