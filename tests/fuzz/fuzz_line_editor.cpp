// The screen and the line editor under random keys mixed with program output and
// the screen statements, with every argument as the interpreter validates it.
// After every step the screen keeps its invariants (cursor on the screen, region
// inside it), every cell drawn is one of the model's cells, and every line Enter
// gathers is terminated and at most 255 units long, the cursor at column 0.
//
// The input is UTF-8 text; most units are typed keys, a few select an action and
// take the units after them as its arguments:
//   0x01 text 0x01   program output (controls 7 8 9 10 13 included)
//   0x02 text 0x02   a prompt (protected cells)
//   0x04 c r         width: a screen of 16..40 columns and rows
//   0x05 t n         console: a region inside the screen
//   0x06 r w h       graph: a plane of r rows (0 closes), a small picture
//                    (width keeps the plane, as the statement does)
//   0x0E d           a cursor key (37 + d % 4)
//   0x0F c r         locate (clamped)
//   0x10             scroll the region up
//   0x11             delete the character under the cursor
//   0x12 r g b       the foreground colour
//   0x14             gather the line under the cursor without Enter
//   0x15             print's row end; 0x16 print's tab
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/graphics_plane.h"
#include "console/line_editor.h"
#include "console/screen.h"
#include "fuzz_support.h"
#include "headless/utf8.h"

namespace {

// Fails on any call about a cell, row or band outside the model's arrays.
class CheckingSurface final : public vz::NullSurface {
public:
  void DrawCell(int column, int row) override {
    if (!InArrays(column) || !InArrays(row)) Fail("DrawCell", column, row);
  }
  void InvalidateRows(int first, int last) override {
    if (!InArrays(first) || !InArrays(last) || first > last) Fail("InvalidateRows", first, last);
  }
  void ScrollRows(int top, int count) override {
    if (!InArrays(top) || count < 1 || top + count > vz::kMaxScreenSize) Fail("ScrollRows", top, count);
  }

private:
  static bool InArrays(int n) { return n >= 0 && n < vz::kMaxScreenSize; }
  [[noreturn]] static void Fail(const char* call, int a, int b) {
    vz::fuzz::Fail("a surface call outside the screen",
                   std::string(call) + "(" + std::to_string(a) + ", " + std::to_string(b) + ")");
  }
};

void CheckScreen(const vz::Screen& s) {
  const bool sizeOk = s.columns >= vz::kMinScreenSize && s.columns <= vz::kMaxScreenSize &&
                      s.rows >= vz::kMinScreenSize && s.rows <= vz::kMaxScreenSize;
  const bool cursorOk = s.cursorColumn >= 0 && s.cursorColumn < s.columns && s.cursorRow >= 0 && s.cursorRow < s.rows;
  const bool regionOk = s.regionTop >= 0 && s.regionRows >= 1 && s.regionTop + s.regionRows <= s.rows;
  if (!sizeOk || !cursorOk || !regionOk) {
    vz::fuzz::Fail("screen invariants", "size " + std::to_string(s.columns) + "x" + std::to_string(s.rows) +
                                            " cursor " + std::to_string(s.cursorColumn) + "," +
                                            std::to_string(s.cursorRow) + " region " + std::to_string(s.regionTop) +
                                            "+" + std::to_string(s.regionRows));
  }
}

void CheckLine(const std::array<char16_t, vz::kLineCapacity>& line) {
  const std::u16string_view text(line.data(), line.size());
  if (text.find(u'\0') == std::u16string_view::npos) vz::fuzz::Fail("a gathered line without its terminator");
}

// The units of the input, read one after another; 0 once they run out.
class Units {
public:
  explicit Units(std::u16string units) : units_(std::move(units)) {}
  bool More() const { return at_ < units_.size(); }
  char16_t Next() { return More() ? units_[at_++] : 0; }
  // The units up to the next `end` (or the input's end), without it.
  std::u16string_view Until(char16_t end) {
    const std::size_t from = at_;
    while (More() && units_[at_] != end) ++at_;
    const std::u16string_view text(units_.data() + from, at_ - from);
    if (More()) ++at_;
    return text;
  }

private:
  std::u16string units_;
  std::size_t at_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return -1; // long inputs only repeat what short ones show
  Units units(vz::headless::DecodeUtf8(std::string_view(reinterpret_cast<const char*>(data), size)));
  CheckingSurface surface;
  vz::Screen screen(surface);
  vz::GraphicsPlane plane(screen);
  vz::LineEditor editor(screen);
  screen.SetSize(20, 20);
  std::array<char16_t, vz::kLineCapacity> line{};

  while (units.More()) {
    const char16_t unit = units.Next();
    switch (unit) {
    case 0x01: screen.PutText(units.Until(0x01)); break;
    case 0x02: screen.PutPrompt(units.Until(0x02)); break;
    case 0x04: {
      const int columns = vz::kMinScreenSize + units.Next() % 25;
      const int rows = vz::kMinScreenSize + units.Next() % 25;
      screen.SetSize(columns, rows);
      break;
    }
    case 0x05: {
      const int top = units.Next() % screen.GetRows();
      const int count = 1 + units.Next() % (screen.GetRows() - top);
      screen.SetRegion(top, count);
      break;
    }
    case 0x06: {
      const int rows = units.Next() % (screen.GetRows() - 1);
      const int width = 1 + units.Next() % 64;
      const int height = 1 + units.Next() % 64;
      if (rows == 0)
        plane.Close();
      else
        plane.Open(rows, width, height);
      break;
    }
    case 0x0E: editor.CursorKey(vz::vk::kLeft + units.Next() % 4); break;
    case 0x0F: {
      const int column = static_cast<std::int16_t>(units.Next());
      const int row = static_cast<std::int16_t>(units.Next());
      screen.Locate(column, row);
      break;
    }
    case 0x10: screen.ScrollUp(); break;
    case 0x11: editor.DeleteChar(); break;
    case 0x12: {
      const auto red = static_cast<std::uint8_t>(units.Next());
      const auto green = static_cast<std::uint8_t>(units.Next());
      const auto blue = static_cast<std::uint8_t>(units.Next());
      screen.SetForegroundColour(red, green, blue);
      break;
    }
    case 0x14:
      line.fill(0xABCD);
      editor.CollectLine(line);
      CheckLine(line);
      break;
    case 0x15: screen.PrintRowEnd(); break;
    case 0x16: screen.PrintTab(); break;
    default:
      line.fill(0xABCD);
      if (editor.Key(unit, line)) {
        CheckLine(line);
        if (screen.GetColumn() != 0) vz::fuzz::Fail("the cursor is not at column 0 after Enter");
      }
      break;
    }
    CheckScreen(screen);
  }
  return 0;
}
