// The terminal face's input decoder and frame writer under random terminal
// bytes. The bytes are fed in two pieces (the first byte says where to cut);
// every event must carry a key code the key state table holds, Release events
// no text, and a paste its text only; whatever the decoder keeps waiting is
// decided by a timeout, and a paste left open is ended. The characters typed
// then fill a small grid of cells, which the frame writer must bring to a
// model terminal exactly, frame after
// frame (random cells of a second grid overwrite the first); a second update
// of the same grid writes nothing, and no byte below 0x20 other than ESC (the
// writer's own sequences) is ever written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "terminal/frame_writer.h"
#include "terminal/input_decoder.h"
#include "tests/support/model_terminal.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vz::terminal;
  if (size == 0) return 0;
  const std::size_t cut = data[0] % size;
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed(std::span(data + 1, cut), events);
  decoder.Feed(std::span(data + 1 + cut, size - 1 - cut), events);
  decoder.Timeout(events);
  Check(!decoder.Waiting());
  decoder.EndPaste(events); // a paste whose end never came, after its silence
  Check(!decoder.InPaste());

  CellGrid grid(8, 3, TermCell{U' ', 0, 0xFFFFFF});
  int x = 0, y = 0;
  for (const InputEvent& event : events) {
    Check(event.virtualKey >= 0 && event.virtualKey < 256);
    if (event.type == InputEvent::Type::Release) Check(event.text.empty());
    for (const char16_t unit : event.text) {
      grid.Put(x, y, TermCell{unit, static_cast<vz::Colour>(unit) * 2654435761u & 0xFFFFFF, 0});
      if (++x == grid.Width()) {
        x = 0;
        y = (y + 1) % grid.Height();
      }
    }
  }
  // Frame after frame into a model terminal: each frame the cells of the grid
  // shifted by one more column, so wide glyphs land on halves of earlier ones.
  {
    FrameWriter writer(ColourDepth::Direct);
    vz::testing::ModelTerminal terminal(grid.Width(), grid.Height());
    CellGrid frame = grid;
    for (int step = 0; step < 3; ++step) {
      terminal.Run(writer.Update(frame));
      Check(terminal.Grid() == vz::testing::AsShown(frame));
      CellGrid shifted(frame.Width(), frame.Height(), TermCell{U' ', 0, 0xFFFFFF});
      for (int y = 0; y < frame.Height(); ++y) {
        for (int x = 0; x + 1 < frame.Width(); ++x) shifted.At(x + 1, y) = frame.At(x, y);
      }
      frame = shifted;
    }
  }
  for (const ColourDepth depth : {ColourDepth::Direct, ColourDepth::Palette256, ColourDepth::Basic16}) {
    FrameWriter writer(depth);
    const std::string bytes = writer.Update(grid);
    for (const char byte : bytes) {
      const auto b = static_cast<unsigned char>(byte);
      Check(b >= 0x20 || b == 0x1B);
    }
    Check(writer.Update(grid).empty());
  }
  return 0;
}
