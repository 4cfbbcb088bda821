// Save, then load, gives back the program: a random source line (UTF-8, at most
// 255 units, no LF, which no face types) that the tokenizer accepts as a numbered
// line is stored, listed as save lists it, written as save writes it, loaded back
// by the file loader, and must come back as the very same token bytes. The listed
// line holds at most 255 units, so that it reads back as one line.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/graphics_plane.h"
#include "console/screen.h"
#include "control/input_channel.h"
#include "fuzz_support.h"
#include "headless/utf8.h"
#include "interp/interpreter.h"
#include "platform/posix_file_system.h"

namespace {

class Listing final : public vz::OutputStream {
public:
  bool Write(std::u16string_view units) override {
    text.append(units);
    return true;
  }
  std::u16string text;
};

// An interpreter of its own, run in the calling thread; every input request
// gets the cancel answer at once.
struct Machine {
  Machine() { channel.Release(); }
  vz::NullSurface surface;
  vz::Screen screen{surface};
  vz::GraphicsPlane plane{screen};
  vz::NullUiPort ui;
  vz::InputChannel channel{ui};
  vz::fuzz::VirtualServices services;
  vz::platform::PosixFileSystem files;
  vz::Interpreter interpreter{screen, plane, channel, services, files};
};

std::span<const std::uint8_t> StoredRecords(const vz::Interpreter& interpreter) {
  return interpreter.ProgramArea().first(interpreter.ProgramSize());
}

std::string Report(std::u16string_view source, std::span<const std::uint8_t> stored, std::u16string_view listing,
                   std::span<const std::uint8_t> loaded) {
  return "source units:  " + vz::fuzz::Hex(source) + "\nstored bytes:  " + vz::fuzz::Hex(stored.data(), stored.size()) +
         "\nlisting units: " + vz::fuzz::Hex(listing) +
         "\nloaded bytes:  " + vz::fuzz::Hex(loaded.data(), loaded.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string source = vz::headless::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  if (source.find(u'\n') != std::u16string::npos) return -1;
  if (source.size() > 255) return -1;

  static Machine store; // reused: tokenizing and storing one line keep no state
  vz::Interpreter& interpreter = store.interpreter;
  if (!interpreter.Tokenize(source, true)) return 0;
  const auto tokens = interpreter.TokenLine();
  if (tokens[0] != vz::kTokPad || tokens[1] != vz::kTokDecimal || vz::ReadU16(&tokens[2]) == 0) return 0;
  std::size_t body = 4;
  while (tokens[body] == ' ' || tokens[body] == '\t' || tokens[body] == vz::kTokPad) ++body;
  if (tokens[body] == vz::kTokEol) return 0; // an empty numbered line deletes, stores nothing

  interpreter.NewProgram();
  interpreter.StoreLine();
  const auto stored = StoredRecords(interpreter);

  Listing listing;
  if (!interpreter.ListLines(&listing, 1, 32767)) vz::fuzz::Fail("listing failed");
  const std::u16string_view text = listing.text;
  const std::size_t lineEnd = text.find(u'\n');
  if (text.size() < 2 || text.substr(text.size() - 2) != u"\r\n" || lineEnd != text.size() - 1) {
    vz::fuzz::Fail("the listing is not one line", Report(source, stored, text, {}));
  }
  if (text.size() - 2 > 255) {
    vz::fuzz::Fail("the listed line is longer than 255 units", Report(source, stored, text, {}));
  }

  // The file as save writes it, and a direct line after it that ends the load
  // before the script would run the program.
  auto& folder = vz::fuzz::ScratchFolder::Get();
  const vz::fuzz::ScratchFolder::Scope inFolder(folder);
  vz::fuzz::WriteFile("r.qm", vz::fuzz::Utf16Bytes(u"\uFEFF" + listing.text + u"end\r\n"));
  auto reload = std::make_unique<Machine>();
  reload->interpreter.StartScript(u"r.qm");
  reload->interpreter.DriverLoop();
  const auto loaded = StoredRecords(reload->interpreter);

  if (!std::equal(stored.begin(), stored.end(), loaded.begin(), loaded.end())) {
    vz::fuzz::Fail("save, then load, changed the line", Report(source, stored, text, loaded));
  }
  return 0;
}
