#include "headless/program_listing.h"

#include <unistd.h>

#include "console/graphics_plane.h"
#include "console/screen.h"
#include "control/input_channel.h"
#include "files/program_file.h"
#include "headless/diagnostics.h"
#include "headless/transcript_surface.h"
#include "interp/interpreter.h"
#include "platform/posix_file_system.h"
#include "platform/system_services.h"
#include "platform/utf8.h"

namespace vz::headless {
namespace {

// The listing as UTF-8 with LF line ends. No stored line holds a CR (the
// tokenizer ends a line there), so every CR is a line end's and is left out.
class Utf8Listing final : public OutputStream {
public:
  explicit Utf8Listing(OutputWriter& out) : out_(out) {}
  bool Write(std::u16string_view units) override {
    bytes_.clear();
    for (const char16_t unit : units) {
      if (unit == u'\r') continue;
      const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
      const bool high = unit >= 0xD800 && unit <= 0xDBFF;
      // A lone surrogate has no UTF-8 form: the encoder writes U+FFFD for it.
      if ((low && !afterHigh_) || (afterHigh_ && !low)) lossy_ = true;
      afterHigh_ = high;
      encoder_.Put(unit, bytes_);
    }
    out_.Write(bytes_);
    return !out_.Failed();
  }
  // Ends the text; whether a unit had to be replaced.
  bool Finish() {
    if (afterHigh_) lossy_ = true;
    bytes_.clear();
    encoder_.Finish(bytes_);
    out_.Write(bytes_);
    return lossy_;
  }

private:
  OutputWriter& out_;
  Utf16Encoder encoder_;
  std::string bytes_;
  bool afterHigh_ = false;
  bool lossy_ = false;
};

} // namespace

namespace {

// Loads `file` as list does and writes its listing, or with `steps` its lines
// with their compiled steps.
int ListLoaded(const std::u16string& file, OutputWriter& out, bool steps) {
  OutputWriter errors(STDERR_FILENO);
  TranscriptSurface surface(&errors);
  Screen screen(surface);
  GraphicsPlane plane(screen);
  NullUiPort ui; // a listing never asks for input: unnumbered lines are not executed
  InputChannel channel(ui);
  platform::SystemServices services;
  platform::PosixFileSystem files;
  Interpreter interpreter(screen, plane, channel, services, files);
  interpreter.ReportFileLinesTo([&surface](std::u16string_view name, int position, std::u16string_view text) {
    surface.Flush(false);
    WriteErrorLine(FileLineMessage(name, position, text));
  });
  interpreter.ReportFileFailuresTo([&surface](std::u16string_view name, std::string_view reason) {
    surface.Flush(false);
    WriteErrorLine(FileFailureMessage(name, reason));
  });
  interpreter.StartListing(file);
  int status = interpreter.DriverLoop();
  surface.Flush(true);
  Utf8Listing listing(out);
  if (steps)
    interpreter.ListSteps(listing);
  else
    interpreter.ListLines(&listing, 1, 32767);
  if (listing.Finish()) {
    WriteErrorLine("voroveze: " + FileSystemName(file) +
                   ": a lone surrogate in the program has no UTF-8 form and is listed as U+FFFD");
    status = 1;
  }
  return status;
}

} // namespace

int ListProgramFile(const std::u16string& file, OutputWriter& out) { return ListLoaded(file, out, false); }

int ListProgramSteps(const std::u16string& file, OutputWriter& out) { return ListLoaded(file, out, true); }

} // namespace vz::headless
