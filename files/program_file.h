// Program files: UTF-16LE text, one listed line per text line, as the writer puts
// them into a file's replacement (which never destroys the previous file before
// the whole content is written). The reader also takes UTF-8 text and hands out
// lines of at most 255 units, bounded whatever bytes the file holds. Both work on
// files the file system seam opened.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "files/line_streams.h"
#include "platform/file_system.h"
#include "platform/std_compat.h"
#include "platform/utf8.h"

namespace vz {

class ProgramFileWriter final : public OutputStream {
public:
  // Writes into `file` (not null), which stays as it was unless committed.
  explicit ProgramFileWriter(std::unique_ptr<platform::FileReplacement> file) : file_(std::move(file)) {}

  bool Write(std::u16string_view units) override;
  // Puts everything written in the file's place; false (and nothing replaced) on
  // any failure, with the reason in Failure().
  bool Commit() { return file_->Commit(); }
  const std::string& Failure() const { return file_->Failure(); }

private:
  std::unique_ptr<platform::FileReplacement> file_;
};

// Reads a program file as lines of UTF-16 units, in either encoding a program
// file may have:
//   - UTF-16LE, as the handheld saves it: a file that begins with the mark FF FE,
//     or (without the UTF-8 mark) holds a zero byte anywhere;
//   - UTF-8 text otherwise (with or without the mark EF BB BF); a byte that does
//     not decode reads as U+FFFD. Blanks (spaces and tabs) before a line number
//     at the start of a text line are dropped, so a listing with its numbers
//     aligned to the right reads as the numbers' own lines.
// UTF-16 lines come exactly as the file holds them. The mark is dropped before
// the first read, so it counts against none of the first line's units; a first
// line that begins with "#!" (a script's interpreter line) is skipped whole.
// Lines end with LF; CR LF and LF read alike, since the tokenizer ends a line at
// its CR.
class ProgramFileReader final : public LineSource {
public:
  // Reads `file` (not null) from its start.
  explicit ProgramFileReader(std::unique_ptr<platform::FileReader> file) : file_(std::move(file)) {}

  // While *word holds any bit of `bits` the reader hands out no more lines; the
  // search of a large file for its encoding stops as well. Null: never interrupted.
  void WatchInterrupt(const std::atomic<std::uint32_t>* word, std::uint32_t bits) {
    interrupt_ = word;
    interruptBits_ = bits;
  }
  // Fills `line` with at most line.size() - 1 units up to and including an LF and
  // terminates it; false at the end of the file, on a read error or when
  // interrupted. A line longer than that comes in pieces.
  bool ReadLine(std::span<char16_t> line) override;
  // The position in the file of the text line that the last piece came from: 1
  // for the first line (a skipped "#!" line included).
  int LinePosition() const override { return position_; }
  // True once, for the piece read last, when it holds the first byte of the file
  // that is not UTF-8 (read as U+FFFD).
  bool TakeNotUtf8() override;

private:
  enum class Encoding { Utf16, Utf8 };
  // The bytes read and decoded at a time. A load holds one block and its units,
  // so the block is kept small enough that reading even the largest program
  // takes no memory beyond what the session already holds.
  static constexpr std::size_t kBlockSize = 1 << 14;

  bool Interrupted() const {
    return interrupt_ != nullptr && (interrupt_->load(std::memory_order_relaxed) & interruptBits_) != 0;
  }
  // Decides the encoding, drops the mark and a "#!" line; false when interrupted.
  bool Begin();
  // Whether the file holds a zero byte after its first `from` bytes.
  bool HoldsZeroByte(std::size_t from);
  // Decodes the next block into units_; false at the end of the file.
  bool Fill();
  // Makes units_[next_] available; false at the end of the file.
  bool HaveUnit() { return next_ < units_.size() || Fill(); }
  // UTF-8, at the start of a text line: drops the blanks before a digit, when
  // at most `most` blanks come before it.
  void SkipBlanksBeforeNumber(std::size_t most);

  std::unique_ptr<platform::FileReader> file_;
  const std::atomic<std::uint32_t>* interrupt_ = nullptr;
  std::uint32_t interruptBits_ = 0;
  bool begun_ = false;
  bool ended_ = false;
  Encoding encoding_ = Encoding::Utf8;
  // kBlockSize bytes, left uncleared: only the bytes read into it are ever looked
  // at, so a short file touches a page of it, not all of them.
  std::unique_ptr<std::uint8_t[]> block_ = platform::MakeUniqueForOverwrite<std::uint8_t[]>(kBlockSize);
  std::size_t blockUsed_ = 0; // bytes of block_ not yet decoded start here...
  std::size_t blockEnd_ = 0;  // ...and end here
  int carry_ = -1;            // UTF-16: the first byte of a unit cut by a block's end
  // Escapes each byte that does not decode as a lone low surrogate (U+DC80 +
  // the byte), so that the reader can tell it from a U+FFFD the file holds;
  // ReadLine hands it out as U+FFFD. The low half of a pair the file holds
  // always comes right after its high half; an escape never does.
  Utf8Decoder decoder_{Utf8Decoder::Invalid::Escape};
  std::u16string units_;
  std::size_t next_ = 0;
  char16_t handedLast_ = 0;   // the unit ReadLine handed out last, as decoded
  bool notUtf8Seen_ = false;  // a piece handed out held an escaped byte...
  bool notUtf8Taken_ = false; // ...and TakeNotUtf8 has told of it
  bool atLineStart_ = true;   // the next unit begins a text line
  int position_ = 0;
  int nextPosition_ = 1;
};

} // namespace vz
