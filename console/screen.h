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
// Behind that address each array's row map names the stored row that holds each
// screen row, so that a scroll of the console region turns the maps over the
// region's rows and blanks one row instead of moving every cell. While a scroll
// rewrites the maps a painter may see a torn frame (two rows alike for a
// moment), which the scroll's repaint of the region mends.
//
// Sharing: the interpreter thread writes the model while a face's UI thread
// paints it. Every field that a painter reads (the four cell arrays, the row
// maps behind them, the row continuation marks, the screen size, the cursor, the colours and the blink
// cell) is written by the model's operations with StoreShared, and a thread other
// than the writer reads it with LoadShared. Both are relaxed atomic accesses: a
// painter sees every single value either as it was or as it is now, never torn,
// at the cost of an ordinary load or store. The thread that writes may read the
// fields plainly. The line editor writes cells and marks directly, on the UI
// thread, only while the interpreter waits for input. graphicsRows is guarded by
// the graphics plane's lock; the region is plain data of the thread that owns
// the screen at the moment. A face whose cells no other thread reads while they
// change (ConsoleSurface::CellsReadConcurrently says no) has whole rows, the
// row maps and the marks written with plain stores, sixteen bytes to a store
// where they can be (console/wide_stores.h): a run of cells eight cells at a
// time in each of the four arrays, and a scroll's turn of the four row maps,
// which hold the same entries, from one reading of the first. The values
// stored are the same as the shared form stores one by one.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "console/surface.h"
#include "console/wide_stores.h"
#include "platform/std_compat.h"

namespace vz {

inline constexpr int kMaxScreenSize = 40;
inline constexpr int kMinScreenSize = 16;
inline constexpr int kCellCount = kMaxScreenSize * kMaxScreenSize;

inline constexpr Colour kBlack = 0x000000;
inline constexpr Colour kWhite = 0xFFFFFF;

// One field of every cell, addressed by Screen::CellIndex and stored through a
// row map: the stored row that holds each screen row, a permutation of
// 0..kMaxScreenSize-1. The four cell arrays of a screen turn their maps alike,
// so at rest they always agree. Element access gives the stored value itself,
// so that Screen::StoreShared and Screen::LoadShared apply to it as to any field.
//
// Behind the map a stored row keeps its cells side by side, so that a row is
// written and blanked in one pass. The map packs eight entries into a word, and
// every word is stored and loaded whole (relaxed atomics), so a turn of the map
// costs a few stores however many rows the region holds.
template <class T>
class CellArray {
public:
  // The row map entry by entry: entry r names the stored row of screen row r.
  using RowMap = std::array<std::uint8_t, kMaxScreenSize>;

  CellArray() {
    RowMap identity;
    for (int row = 0; row < kMaxScreenSize; ++row)
      identity[static_cast<std::size_t>(row)] = static_cast<std::uint8_t>(row);
    mapWords_ = platform::BitCast<MapWords>(identity);
  }

  T& operator[](std::size_t index) { return cells_[Stored(index)]; }
  const T& operator[](std::size_t index) const { return cells_[Stored(index)]; }

  // The stored row of a screen row, looked up once for a whole row. For the
  // thread that writes the array.
  int StoredRow(int row) const { return EntryOf(mapWords_, static_cast<std::size_t>(row)); }
  T& AtStored(int storedRow, int column) {
    return cells_[static_cast<std::size_t>(storedRow * kMaxScreenSize + column)];
  }
  // The cells of a stored row, columns 0..kMaxScreenSize-1 side by side.
  T* StoredCells(int storedRow) { return &cells_[static_cast<std::size_t>(storedRow * kMaxScreenSize)]; }

  // The row map as words, eight entries to a word.
  using MapWords = std::array<std::uint64_t, kMaxScreenSize / sizeof(std::uint64_t)>;

  // For the thread that writes the array: its map after screen rows
  // top+1..bottom move up by one and the former top row's storage becomes row
  // bottom, its cells unchanged.
  MapWords TurnedUp(int top, int bottom) const {
    RowMap map = platform::BitCast<RowMap>(mapWords_);
    const std::uint8_t leaving = map[static_cast<std::size_t>(top)];
    std::memmove(&map[static_cast<std::size_t>(top)], &map[static_cast<std::size_t>(top) + 1],
                 static_cast<std::size_t>(bottom - top));
    map[static_cast<std::size_t>(bottom)] = leaving;
    return platform::BitCast<MapWords>(map);
  }
  // Takes a map that differs from the present one only in rows first..last,
  // storing the words that hold them atomically for a reader on another thread.
  // While they are stored a reader may see two rows share a stored row.
  void SetMapRows(const MapWords& words, int first, int last) {
    for (std::size_t w = static_cast<std::size_t>(first) / kEntriesPerWord;
         w <= static_cast<std::size_t>(last) / kEntriesPerWord; ++w)
      platform::RelaxedStore(mapWords_[w], words[w]);
  }
  // For a writer whose cells no other thread reads: the map's entries in
  // place, entry r at byte r, to be turned with plain stores.
  std::uint8_t* PlainMapEntries() { return reinterpret_cast<std::uint8_t*>(mapWords_.data()); }

private:
  static constexpr std::size_t kEntriesPerWord = sizeof(std::uint64_t);
  static_assert(kMaxScreenSize % kEntriesPerWord == 0 && sizeof(MapWords) == sizeof(RowMap));

  // Entry `row` of a map held as words.
  static std::size_t EntryOf(const MapWords& words, std::size_t row) {
    return EntryOf(words[row / kEntriesPerWord], row);
  }
  static std::size_t EntryOf(std::uint64_t word, std::size_t row) {
    const std::size_t byte = row % kEntriesPerWord;
    const std::size_t shift = 8 * (std::endian::native == std::endian::little ? byte : kEntriesPerWord - 1 - byte);
    return static_cast<std::uint8_t>(word >> shift);
  }

  // Any thread: one atomic load of the word that holds the row's entry.
  std::size_t Stored(std::size_t index) const {
    const std::size_t row = index % kMaxScreenSize;
    const std::size_t column = index / kMaxScreenSize;
    const std::uint64_t word = platform::RelaxedLoad(mapWords_[row / kEntriesPerWord]);
    return EntryOf(word, row) * kMaxScreenSize + column;
  }

  MapWords mapWords_;
  std::array<T, kCellCount> cells_{};
};

class Screen {
public:
  explicit Screen(ConsoleSurface& surface) { SetSurface(surface); }

  void SetSurface(ConsoleSurface& surface) {
    surface_ = &surface;
    drawsEachCell_ = surface.DrawsEachCell();
    showsPixels_ = surface.ShowsPixels();
    plainStores_ = !surface.CellsReadConcurrently();
    followsOutput_ = surface.FollowsOutput();
    quiet_ = !drawsEachCell_ && plainStores_ && !followsOutput_;
  }
  ConsoleSurface& Surface() const { return *surface_; }
  // The face's DrawsEachCell: when it says no, a caller may join texts that
  // would follow each other into one call (PutText of a and then of b is
  // PutText of a+b when neither holds a 0 unit).
  bool DrawsEachCell() const { return drawsEachCell_; }
  // The face's ShowsPixels.
  bool ShowsPixels() const { return showsPixels_; }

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
  // stored. protect marks the cells as prompt cells.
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
  void SetTyping(bool typing) { typing_ = typing; }
  bool Typing() const { return typing_; }

  // --- the model's data, shared by both threads (see the face for painting) ---
  int columns = 20;
  int rows = 20;
  int regionTop = 0;
  int regionRows = 20;
  std::int16_t cursorRow = 0;
  std::int16_t cursorColumn = 0;
  CellArray<char16_t> cellChar;
  CellArray<Colour> cellForeground;
  CellArray<Colour> cellBackground;
  CellArray<std::uint32_t> cellProtected;
  std::array<std::uint8_t, kMaxScreenSize> rowContinues{};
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

  // PrintLine but for the headless face's common case.
  [[gnu::noinline]] void PrintAnyLine(std::u16string_view line);
  // Text for a face that follows each cell: one unit at a time.
  void PutUnits(std::u16string_view text, bool protect, bool transcript);
  // Text for a face that draws nothing: runs of stored units are written a row
  // at a time and their transcript handed over whole. The cells, the cursor,
  // the marks and the transcript come out as from PutUnits.
  void PutUnitsInRuns(std::u16string_view text, bool protect, bool transcript);

  // How a row operation stores cells, marks and row maps: through StoreShared
  // while another thread may read them, plainly when none does (see the file
  // comment). Each operation below comes in both forms, from one definition.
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
    const int stored = cellChar.StoredRow(row);
    return {cellChar.StoredCells(stored) + column, cellForeground.StoredCells(stored) + column,
            cellBackground.StoredCells(stored) + column, cellProtected.StoredCells(stored) + column};
  }
  // The same for a writer no other thread reads, as wide stores take it.
  wide::CellRow PlainCellsOfRow(int row, int column) {
    const std::size_t stored = cellChar.PlainMapEntries()[row];
    return {cellChar.StoredCells(0), cellForeground.StoredCells(0), cellBackground.StoredCells(0),
            cellProtected.StoredCells(0), stored * kMaxScreenSize + static_cast<std::size_t>(column)};
  }
  template <Stores S>
  void WriteRuns(std::u16string_view text, bool protect, bool transcript);
  // Stores `count` units into a row from the cursor on, which stands inside the
  // screen with room for them in its row; the cursor does not move.
  template <Stores S>
  void StoreRun(const char16_t* units, std::ptrdiff_t count, bool protect);
  // For a face that draws nothing: text that StoreNarrowRun takes, with its
  // cursor move and transcript; false (the cursor unmoved, nothing reported)
  // when the text is not such text.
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
  [[gnu::noinline]] bool StoreShortPlainText(std::u16string_view text, bool protect);
  template <Stores S>
  [[gnu::always_inline]] void BlankRow(int row); // row inside the cell arrays
  template <Stores S>
  [[gnu::always_inline]] void ScrollRegionUp();
  // NewLine, scrolling with stores of the form S.
  template <Stores S>
  [[gnu::always_inline]] void NewLineIn();
  // A unit other than 0, one at a time; runs: the text goes on in runs.
  void ActOn(char16_t unit, bool protect, bool transcript, bool runs);
  void StoreUnit(char16_t unit, bool protect); // a unit that is not a control
  void BackspaceUnit(bool runs);               // the effect of an 8
  void BlankCell(int column, int row);

  ConsoleSurface* surface_;
  bool drawsEachCell_ = true; // the face's DrawsEachCell
  bool showsPixels_ = true;   // the face's ShowsPixels
  bool plainStores_ = false;  // no thread but the writer reads the cells meanwhile
  bool followsOutput_ = true; // the face's FollowsOutput
  // The headless case, for the print of a line: no DrawsEachCell, plain
  // stores and no FollowsOutput.
  bool quiet_ = false;
  bool typing_ = false;
};

} // namespace vz
