// What one animation frame of the page paints: the layout (the client area in
// the handheld's pixels, the text area, the grey bands, the enlarged graphics
// picture) and the console cells whose picture changed since the last frame.
// The page reads the record out of the module's memory by the field order
// below (site/console_canvas.js mirrors it), so the fields are all 32-bit
// integers and only appended to.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "console/geometry.h"
#include "console/graphics_plane.h"
#include "console/screen.h"
#include "platform/limits.h"
#include "web/web_services.h"
#include "web/web_surface.h"

namespace vz::web {

// The handheld's client area and console font cell, in its own pixels.
inline constexpr int kClientWidth = 480;
inline constexpr int kClientHeight = 536;
inline constexpr int kCellSize = 16;

// One changed cell: its rectangle's top left in client pixels, the glyph that
// shows it and the colours it is painted in (0x00BBGGRR), inversion applied.
struct PaintedCell {
  std::int32_t x, y, glyph, foreground, background;
};

struct FrameRecord {
  std::int32_t repaintAll; // the layout changed: bands, picture and every cell follow
  std::int32_t clientWidth, clientHeight, cellWidth, cellHeight;
  std::int32_t bandCount; // grey rectangles, each left, top, right, bottom
  std::array<std::int32_t, 8 * 4> bands;
  std::int32_t pictureShown; // the plane's picture: its rectangle and its size
  std::int32_t pictureLeft, pictureTop, pictureRight, pictureBottom, planeWidth, planeHeight;
  std::int32_t pictureChanged; // planePixels holds the new picture (RGBA, row by row)
  std::uint32_t planePixels;   // address of the RGBA bytes
  std::int32_t beep;
  std::int32_t cellCount;
  std::uint32_t cells; // address of cellCount PaintedCells
};

class FrameBuilder {
public:
  FrameBuilder(Screen& screen, GraphicsPlane& plane, WebSurface& surface, WebServices& services)
      : screen_(screen), plane_(plane), surface_(surface), services_(services) {}

  // UI thread, once per animation frame: the record of what to paint now.
  const FrameRecord& Build();
  // The page's canvas was made anew (a resize): the next frame paints everything.
  void RepaintAll() { first_ = true; }
  // The cell under a point of the client (the handheld's pixels) as the last
  // frame laid it out, or false outside the text area.
  bool CellAt(int x, int y, int& column, int& row) const;
  // Cells shown inverted as a selection: positions row * kMaxScreenSize +
  // column from first to last; last < first selects nothing.
  void SetSelection(int first, int last) {
    selectionFirst_ = first;
    selectionLast_ = last;
    surface_.Changed();
  }

private:
  struct Layout {
    int columns = 0, rows = 0, graphicsRows = 0, planeWidth = 0, planeHeight = 0;
    bool rotated = false;
    friend bool operator==(const Layout&, const Layout&) = default;
  };
  struct Shown {
    char16_t glyph = 0;
    Colour foreground = 0, background = 0;
    bool valid = false;
    friend bool operator==(const Shown&, const Shown&) = default;
  };

  Layout CurrentLayout();
  void PlaceLayout(const Layout& layout);
  void CopyPicture();
  void CollectCells(const Layout& layout);

  Screen& screen_;
  GraphicsPlane& plane_;
  WebSurface& surface_;
  WebServices& services_;
  FrameRecord record_{};
  Layout layout_{};
  bool first_ = true;
  Rect textArea_{};
  std::array<Shown, kMaxScreenSize * kMaxScreenSize> shown_{};
  std::vector<PaintedCell> cells_;
  std::vector<std::uint8_t> picture_;
  int selectionFirst_ = 0;
  int selectionLast_ = -1;
};

} // namespace vz::web
