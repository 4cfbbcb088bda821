// What the console model needs of the face that shows it. The model calls these
// as it changes; a face draws, records or ignores them. Every call comes from the
// thread that is changing the model (the interpreter thread for output, the UI
// thread for editing), so a face that owns a window must only record what changed
// and hand the drawing to its own UI thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace vz {

// A colour as the console keeps it: 0x00BBGGRR, red in the low byte.
using Colour = std::uint32_t;

class ConsoleSurface {
public:
  virtual ~ConsoleSurface() = default;

  // One console write (a whole string) begins and ends; cells drawn in between
  // belong to that write. Lets a face set up its drawing once per string.
  virtual void BeginOutput() {}
  virtual void EndOutput() {}

  // Show the stored cell now, in its own colours (never inverted).
  virtual void DrawCell(int column, int row) = 0;
  // Show cells column..column+count-1 of a row, stored together by one write.
  virtual void DrawCells(int column, int row, int count) {
    for (int k = 0; k < count; ++k) DrawCell(column + k, row);
  }
  // Repaint rows firstRow..lastRow, erasing their background first.
  virtual void InvalidateRows(int firstRow, int lastRow) = 0;
  // The rows top..top+count-1 moved up by one row; the uncovered bottom row of the
  // band must be repainted.
  virtual void ScrollRows(int top, int count) = 0;
  // Repaint everything.
  virtual void InvalidateAll() = 0;
  virtual void Beep() = 0;
  // The cursor moved: an input method's composition window follows it.
  virtual void PlaceComposition() {}

  // The graphics plane changed as a whole (opened, closed, cleared): repaint now.
  virtual void RepaintGraphics() { InvalidateAll(); }
  // Pixel (x, y) of the plane was set to colour: show its enlarged block now.
  virtual void ShowPixel(int /*x*/, int /*y*/, Colour /*colour*/) {}

  // The transcript: a code unit written to the console as text (typed = false), a
  // row end or tab written by print (typed = false), or a character the line
  // editor inserted or wrote while a key was being handled (typed = true).
  // Carriage returns and the console's own blanks never arrive here.
  virtual void Transcript(char16_t /*unit*/, bool /*typed*/) {}
  // Several units of the transcript at once, all with the same `typed`, as
  // Transcript would take them one by one.
  virtual void TranscriptRun(std::u16string_view units, bool typed);
  // A run as TranscriptRun takes it whose units all lie below 0x80 and none of
  // them is 13: each unit is its own byte of UTF-8.
  virtual void TranscriptNarrowRun(std::u16string_view units, bool typed);

  // Whether the face paints the cells. A face that does (on a thread of its
  // own, reading the cells while they change) is told of every change
  // through the calls above. A face that does not, one that only takes the
  // transcript and reads the cells only between changes, is never called for
  // output's bracketing, the cells a write stores, a cursor move, a scroll or
  // a pixel, so that printing a line calls it for the transcript alone. The
  // cells, cursor, marks and transcript come out the same either way. Asked
  // once, when the screen is given the face.
  virtual bool Paints() const { return true; }
};

// A surface that shows nothing: for models that nobody looks at, and the base of
// surfaces that only listen to some of the calls.
class NullSurface : public ConsoleSurface {
public:
  void DrawCell(int, int) override {}
  void InvalidateRows(int, int) override {}
  void ScrollRows(int, int) override {}
  void InvalidateAll() override {}
  void Beep() override {}
};

} // namespace vz
