// The text screen: a grid of character cells with colours and a prompt mark per
// cell, a continuation mark per row, a cursor and a console region (the band of
// rows that scrolls). All output of the interpreter lands here; the line editor
// edits the same cells; a face paints them.
//
// Invariants kept by every operation: kMinScreenSize <= columns, rows <=
// kMaxScreenSize; 0 <= cursorColumn < columns and 0 <= cursorRow < rows;
// regionTop >= 0, regionRows >= 1 and regionTop + regionRows <= rows (callers
// validate what they pass in). The cursor may stand outside the console region.
//
// Cells are addressed column by column: the cell at (row, column) is element
// row + kMaxScreenSize * column of each cell array, whatever the screen size.
// Behind that address one row map, shared by the four cell arrays and the
// continuation marks, names the stored row that holds each screen row, so that
// a scroll of the console region turns the map over the region's rows and
// blanks one row instead of moving every cell and mark. While a scroll
// rewrites the map a painter may see a torn frame (two rows alike for a
// moment), which the scroll's repaint of the region mends.
//
// Sharing: the interpreter thread writes the model while a face's UI thread
// paints it. Every field that a painter reads (the four cell arrays, the row
// map behind them, the row continuation marks, the screen size, the cursor,
// the colours and the blink cell) is written by the model's operations with
// StoreShared, and a thread other than the writer reads it with LoadShared.
// Both are relaxed atomic accesses: a painter sees every single value either
// as it was or as it is now, never torn, at the cost of an ordinary load or
// store. The thread that writes may read the fields plainly. The line editor
// writes cells and marks directly, on the UI thread, only while the
// interpreter waits for input. graphicsRows is guarded by the graphics plane's
// lock; the region is plain data of the thread that owns the screen at the
// moment.
//
// How output is written, one policy for every face. Text output is stored in
// runs: the stored units of a string go into each row they reach at once, the
// cursor moves once per run, and the face is told of each run's cells with
// one DrawCells call and of its transcript with one call; the cells, cursor,
// marks and transcript come out as from one unit at a time. What a face
// declares is only whether it paints the cells (ConsoleSurface::Paints). A
// face that paints is told of every change and its cells are written with
// the shared stores. A face that does not paint (one that only takes the
// transcript, whose cells no other thread reads while they change) is told of
// the transcript and beeps alone, and rows, the row map and the marks are
// written with plain stores, sixteen bytes to a store where they can be
// (console/wide_stores.h). The values stored are the same either way. Cells
// are written only through the screen's operations, which keep what the
// screen knows of each row's colours (RowColours below); faces only read them.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/surface.h"
#include "console/wide_stores.h"
#include "platform/limits.h"
#include "platform/std_compat.h"

namespace vz {

// A row is written in pieces of eight cells and the row map is held in words
// of eight entries (console/wide_stores.h, RowMap below).
static_assert(kMinScreenSize >= 8 && kMaxScreenSize % 8 == 0);

inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;

// The stored row that holds each screen row, a permutation of
// 0..kMaxScreenSize-1 that the cell arrays and marks of a screen share, so that a
// scroll of the console region turns this one map instead of moving cells. It
// packs eight entries into a word, and a word is stored and loaded whole
// (relaxed atomics), so a turn costs a few stores however many rows move.
class RowMap {
public:
  using Entries = std::array<std::uint8_t, kMaxScreenSize>;
  using Words = std::array<std::uint64_t, kMaxScreenSize / sizeof(std::uint64_t)>;

  RowMap() {
    Entries identity;
    for (int row = 0; row < kMaxScreenSize; ++row)
      identity[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(row);
    words_ = platform::BitCast<Words>(identity);
  }

  // Any thread: the stored row of screen row `row`, from one atomic load.
  std::size_t StoredShared(std::size_t row) const {
    const std::uint64_t word = platform::RelaxedLoad(words_[row / kEntriesPerWord]);
    return EntryOf(word, row);
  }
  // The writing thread: the same, read plainly (entry r is byte r of the words).
  std::size_t Stored(std::size_t row) const { return reinterpret_cast<const std::uint8_t*>(words_.data())[row]; }

  // For the writing thread: the map after screen rows top+1..bottom move up
  // by one and the former top row's storage becomes row bottom.
  Words TurnedUp(int top, int bottom) const {
    Entries map = platform::BitCast<Entries>(words_);
    const std::uint8_t leaving = map[static_cast<std::size_t>(top)];
    std::memmove(&map[static_cast<std::size_t>(top)], &map[static_cast<std::size_t>(top) + 1],
                 static_cast<std::size_t>(bottom - top));
    map[static_cast<std::size_t>(bottom)] = leaving;
    return platform::BitCast<Words>(map);
  }
  // Takes a map that differs from the present one only in rows first..last,
  // storing the words that hold them atomically for a reader on another
  // thread. While they are stored a reader may see two rows share a stored row.
  void SetRows(const Words& words, int first, int last) {
    for (std::size_t w = static_cast<std::size_t>(first) / kEntriesPerWord;
         w <= static_cast<std::size_t>(last) / kEntriesPerWord; ++w)
      platform::RelaxedStore(words_[w], words[w]);
  }
  // For a writer whose cells no other thread reads: the entries in place,
  // entry r at byte r, to be turned with plain stores.
  std::uint8_t* PlainEntries() { return reinterpret_cast<std::uint8_t*>(words_.data()); }

private:
  static constexpr std::size_t kEntriesPerWord = sizeof(std::uint64_t);
  static_assert(kMaxScreenSize % kEntriesPerWord == 0 && sizeof(Words) == sizeof(Entries));

  static std::size_t EntryOf(std::uint64_t word, std::size_t row) {
    const std::size_t byte = row % kEntriesPerWord;
    const std::size_t shift = 8 * (std::endian::native == std::endian::little ? byte : kEntriesPerWord - 1 - byte);
    return static_cast<std::uint8_t>(word >> shift);
  }

  Words words_;
};

// One field of every cell, addressed by Screen::CellIndex through the
// screen's row map. Element access gives the stored value itself, so that
// Screen::StoreShared and Screen::LoadShared apply to it as to any field.
// Behind the map a stored row keeps its kColumns cells side by side, so that a
// row is written and blanked in one pass. With one column it is a field of
// every row, addressed by the row alone, that moves with the row's cells.
//
// An array reads the map of the screen it belongs to; assigning one array to
// another copies the cells alone.
template <class T, int kColumns = kMaxScreenSize>
class CellArray {
public:
  explicit CellArray(const RowMap& map) : map_(&map) {}
  CellArray(const CellArray&) = delete;
  CellArray& operator=(const CellArray& other) {
    if (this != &other) cells_ = other.cells_;
    return *this;
  }

  // Any thread: one atomic load of the map word that holds the row's entry.
  T& operator[](std::size_t index) { return cells_[Stored(index)]; }
  const T& operator[](std::size_t index) const { return cells_[Stored(index)]; }

  T& AtStored(std::size_t storedRow, int column = 0) {
    return cells_[storedRow * kColumns + static_cast<std::size_t>(column)];
  }
  // The cells of a stored row, columns 0..kColumns-1 side by side.
  T* StoredCells(std::size_t storedRow) { return &cells_[storedRow * kColumns]; }

private:
  std::size_t Stored(std::size_t index) const {
    return map_->StoredShared(index % kMaxScreenSize) * kColumns + index / kMaxScreenSize;
  }

  const RowMap* map_;
  std::array<T, kMaxScreenSize * kColumns> cells_{};
};

class Screen {
public:
  explicit Screen(ConsoleSurface& surface) { SetSurface(surface); }
  // A copy holds the same cells, map and state, and reads its own map.
  Screen(const Screen& other) : Screen(*other.surface_) { *this = other; }
  Screen& operator=(const Screen&) = default;

  void SetSurface(ConsoleSurface& surface) {
    surface_ = &surface;
    paints_ = surface.Paints();
    quiet_ = !paints_ && !typing_;
  }
  ConsoleSurface& Surface() const { return *surface_; }
  // The face's Paints: whether it is told of anything but the transcript and
  // beeps (the graphics plane asks it before it shows a pixel).
  bool Paints() const { return paints_; }

  static constexpr int CellIndex(int column, int row) { return row + kMaxScreenSize * column; }

  int GetColumn() const { return cursorColumn; }
  int GetRow() const { return cursorRow; }
  int GetRows() const { return rows; }
  // Stores the position without any check, then moves the composition window.
  void SetCursor(int column, int row);

  // Blanks the row's cells of the width (those beyond it are never shown) and
  // clears its continuation mark.
  void ClearRow(int row);
  void ClearAll(); // every screen row
  // Writes text at the cursor, stopping at a 0 unit if there is one.
  // 13 is ignored, 10 new row, 9 tab, 8 backspace, 7 beep; every other unit is
  // stored. protect marks the cells as prompt cells. PutText of a and then of
  // b leaves what PutText of a+b leaves when a holds no 0 unit, on every face.
  void PutString(std::u16string_view text, bool protect);
  void PutText(std::u16string_view text) { PutString(text, false); }
  void PutPrompt(std::u16string_view text) { PutString(text, true); }
  void NewLine();
  void Tab();
  // The row end and the tab of print, which reach the screen without passing
  // through its text output but belong to the transcript.
  void PrintRowEnd();
  // The last text of a print and its row end: `line` is the text followed by
  // one 10, and the effect is that of PutText of the text and then PrintRowEnd.
  void PrintLine(std::u16string_view line);
  void PrintTab();
  void Locate(int column, int row); // clamps to the whole screen
  void Clear();                     // blanks the screen, cursor to the region top
  void SetRegion(int top, int regionRowCount);
  void SetSize(int columnCount, int rowCount);
  void ScrollUp(); // the console region only
  void SetForegroundColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  void SetBackgroundColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

  // A field of this screen written while another thread may read it, and its
  // reading there; see the file comment.
  template <class T>
  static void StoreShared(T& field, T value) {
    platform::RelaxedStore(field, value);
  }
  template <class T>
  static T LoadShared(const T& field) {
    return platform::RelaxedLoad(field);
  }

  // Characters the line editor counts as blank.
  static constexpr bool IsBlank(char16_t ch) { return ch == 0 || ch == u' ' || ch == u'\u3000'; }

  // Single-cell edits for the line editor; positions must lie in the cell arrays.
  // CopyCell takes all four fields of the source cell; WriteCell stores ch in the
  // current colours; BlankCellAt makes the cell a blank. Nothing is drawn.
  void CopyCell(int toColumn, int toRow, int fromColumn, int fromRow);
  void WriteCell(int column, int row, char16_t ch, bool protect);
  void BlankCellAt(int column, int row) { BlankCell(column, row); }

  // While set, text written to the screen is reported to the transcript as typed
  // (the line editor sets it for the handling of one key).
  void SetTyping(bool typing) {
    typing_ = typing;
    quiet_ = !paints_ && !typing_;
  }
  bool Typing() const { return typing_; }

  // --- the model's data, shared by both threads (see the face for painting) ---
  int columns = kDefaultScreenSize;
  int rows = kDefaultScreenSize;
  int regionTop = 0;
  int regionRows = kDefaultScreenSize;
  std::int16_t cursorRow = 0;
  std::int16_t cursorColumn = 0;
  RowMap rowMap; // shared by the four cell arrays
  CellArray<char16_t> cellChar{rowMap};
  CellArray<Colour> cellForeground{rowMap};
  CellArray<Colour> cellBackground{rowMap};
  CellArray<std::uint32_t> cellProtected{rowMap};
  // Per screen row, kept with its cells: 1 when its logical line goes on in the row below.
  CellArray<std::uint8_t, 1> rowContinues{rowMap};
  Colour foreground = kBlack;
  Colour background = kWhite;
  int graphicsRows = 0; // top rows covered by the graphics plane; set only by the plane
  int blinkColumn = 0;  // the cell in which the cursor blinks while input is requested
  int blinkRow = 0;     // negative: no cell; a scroll lowers it to -1 at most
  bool blinkOn = false; // the blink cell is shown inverted now

private:
  // Every unit that text output stores in a cell: all but 0 and the five it acts on.
  static constexpr bool IsStoredUnit(char16_t unit) {
    constexpr unsigned kActedOn = 1u << 0 | 1u << 7 | 1u << 8 | 1u << 9 | 1u << 10 | 1u << 13;
    return unit > 13 || ((kActedOn >> unit) & 1u) == 0;
  }

  // PrintLine's common case on a face that does not paint, in one piece:
  // text of eight plain units or more that fits the cursor's row, printed in
  // the colours its cells hold already, so that only its characters are
  // stored; the cursor on to the next row, scrolling the region; the
  // transcript with the row end, the face told of nothing else. False,
  // having stored at most what the general path stores alike, for any other
  // line.
  [[gnu::always_inline]] bool PrintHeldLine(std::u16string_view line);
  // PrintLine for any other line.
  [[gnu::noinline]] void PrintAnyLine(std::u16string_view line);
  // Text output in runs: runs of stored units are written a row at a time and
  // their transcript handed over whole; other units are acted on one by one.
  void PutUnitsInRuns(std::u16string_view text, bool protect, bool transcript);
  // The face is told that cells first..first+count-1 of a row were stored.
  void ShowStored(int row, int first, int count) {
    if (paints_ && row >= graphicsRows) surface_->DrawCells(first, row, count);
  }

  // How a row operation stores cells, marks and the row map: through
  // StoreShared for a face that paints, plainly for one that does not (see the
  // file comment), so the form also says whether the face paints. Each
  // operation below comes in both forms, from one definition.
  enum class Stores { kShared, kPlain };
  template <Stores S, class T>
  static void Store(T& field, T value) {
    if constexpr (S == Stores::kShared) {
      StoreShared(field, value);
    } else {
      field = value;
    }
  }
  // The four fields of a row's cells from `column` on, in its stored row.
  struct RowCells {
    char16_t* chars;
    Colour* fore;
    Colour* back;
    std::uint32_t* prompt;
  };
  RowCells CellsOfRow(int row, int column) {
    const std::size_t stored = rowMap.Stored(static_cast<std::size_t>(row));
    return {cellChar.StoredCells(stored) + column, cellForeground.StoredCells(stored) + column,
            cellBackground.StoredCells(stored) + column, cellProtected.StoredCells(stored) + column};
  }
  // The same for a writer no other thread reads, as wide stores take it.
  wide::CellRow PlainCellsOfRow(int row, int column) {
    const std::size_t stored = rowMap.Stored(static_cast<std::size_t>(row));
    return {cellChar.StoredCells(0), cellForeground.StoredCells(0), cellBackground.StoredCells(0),
            cellProtected.StoredCells(0), stored * kMaxScreenSize + static_cast<std::size_t>(column)};
  }
  template <Stores S>
  void WriteRuns(std::u16string_view text, bool protect, bool transcript);
  // Stores `count` units into a row from the cursor on, which stands inside the
  // screen with room for them in its row; the cursor does not move.
  template <Stores S>
  void StoreRun(const char16_t* units, std::ptrdiff_t count, bool protect);
  // Text that StoreNarrowRun takes, with its cursor move and transcript;
  // false (the cursor unmoved, nothing reported) when the text is not such text.
  [[gnu::always_inline]] bool PutNarrowText(std::u16string_view text, bool protect);
  // StoreNarrowRun in the form of stores this face takes.
  [[gnu::always_inline]] bool StoreNarrowText(std::u16string_view text, bool protect);
  // The common case of text output: text of units 14..0x7F only, to be stored
  // from the cursor, which stands inside the screen, with room to spare in its
  // row. Stores it and says true, the cursor unmoved; otherwise false, having
  // stored at most a part of it that the general path stores alike.
  template <Stores S>
  [[gnu::always_inline]] bool StoreNarrowRun(std::u16string_view text, bool protect);
  // StoreNarrowRun with plain stores for text of fewer than eight units.
  // charsOnly: the cells hold the colours and mark already.
  [[gnu::noinline]] bool StoreShortPlainText(std::u16string_view text, bool protect, bool charsOnly);
  template <Stores S>
  [[gnu::always_inline]] void BlankRow(int row); // row inside the cell arrays
  template <Stores S>
  [[gnu::always_inline]] void ScrollRegionUp();
  // NewLine, scrolling with stores of the form S.
  template <Stores S>
  [[gnu::always_inline]] void NewLineIn();
  // A unit other than 0 and the stored units of a run.
  void ActOn(char16_t unit, bool protect, bool transcript);
  void StoreUnit(char16_t unit, bool protect); // a unit that is not a control
  void BackspaceUnit();                        // the effect of an 8
  void BlankCell(int column, int row);

  // What the writer knows of a stored row's colours: cells 0..width-1 all
  // hold the colour pair (ColourPair) and no prompt mark. Text and blanks in
  // those colours then store their characters alone. Kept by every operation
  // that writes cells; nothing else writes them.
  struct RowColours {
    std::uint64_t colours = 0;
    int width = 0; // 0: nothing known
  };
  static constexpr std::uint64_t ColourPair(Colour fore, Colour back) {
    return fore | static_cast<std::uint64_t>(back) << 32;
  }
  // Cells column..column+count-1 of the stored row take the colour pair and
  // the mark; true if they held them already.
  [[gnu::always_inline]] bool NoteStored(std::size_t stored, int column, int count, std::uint64_t colours,
                                         bool protect) {
    RowColours& known = rowColours_[stored];
    if (colours == known.colours && !protect && column + count <= known.width) return true;
    NoteChanged(known, column, count, colours == known.colours && !protect);
    return false;
  }
  // NoteStored where the cells did not hold the values; alike: they take the
  // row's known colours and no mark.
  static void NoteChanged(RowColours& known, int column, int count, bool alike) {
    if (!alike) {
      known.width = std::min(known.width, column);
    } else if (column <= known.width) {
      known.width = std::max(known.width, column + count);
    }
  }

  ConsoleSurface* surface_;
  std::array<RowColours, kMaxScreenSize> rowColours_{}; // by stored row
  bool paints_ = true;                                  // the face's Paints
  bool typing_ = false;
  bool quiet_ = false; // !paints_ && !typing_: the face hears of output's transcript alone
};

} // namespace vz
