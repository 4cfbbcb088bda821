#include "files/program_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace vz {

bool ProgramFileWriter::Write(std::u16string_view units) {
  std::array<std::uint8_t, 512> bytes;
  while (!units.empty()) {
    const std::size_t count = std::min(units.size(), bytes.size() / 2);
    for (std::size_t i = 0; i < count; ++i) {
      bytes[2 * i] = static_cast<std::uint8_t>(units[i]);
      bytes[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
    }
    if (!file_->Write(std::span(bytes).first(2 * count))) return false;
    units.remove_prefix(count);
  }
  return true;
}

bool ProgramFileReader::HoldsZeroByte(std::size_t from) {
  std::vector<std::uint8_t> scan(kBlockSize);
  for (std::uint64_t at = from;;) {
    if (Interrupted()) return false;
    const std::size_t n = file_->ReadAt(at, scan);
    if (n == 0) return false;
    if (std::memchr(scan.data(), 0, n) != nullptr) return true;
    at += n;
  }
}

bool ProgramFileReader::Begin() {
  begun_ = true;
  // The first block decides; the rest of the file is searched for a zero byte
  // only when the first block has neither a mark nor a zero byte.
  while (blockEnd_ < 3) {
    const std::size_t n = file_->Read(std::span(block_.get() + blockEnd_, kBlockSize - blockEnd_));
    if (n == 0) break;
    blockEnd_ += n;
  }
  const std::uint8_t* b = block_.get();
  if (blockEnd_ >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
    encoding_ = Encoding::Utf16;
    blockUsed_ = 2;
  } else if (blockEnd_ >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
    encoding_ = Encoding::Utf8;
    blockUsed_ = 3;
  } else if (std::memchr(b, 0, blockEnd_) != nullptr || HoldsZeroByte(blockEnd_)) {
    encoding_ = Encoding::Utf16;
  } else {
    if (Interrupted()) return false;
    encoding_ = Encoding::Utf8;
  }
  // Decode what the first block holds, then look for an interpreter line.
  Fill();
  if (units_.size() - next_ < 2 && !ended_) Fill();
  if (units_.size() - next_ >= 2 && units_[next_] == u'#' && units_[next_ + 1] == u'!') {
    for (;;) {
      if (!HaveUnit()) break;
      if (Interrupted()) return false;
      const std::size_t lf = units_.find(u'\n', next_);
      if (lf != std::u16string::npos) {
        next_ = lf + 1;
        ++nextPosition_;
        break;
      }
      next_ = units_.size();
    }
  }
  return true;
}

bool ProgramFileReader::Fill() {
  if (ended_) return false;
  // Keep the units not yet handed out; drop the rest.
  units_.erase(0, next_);
  next_ = 0;
  const std::size_t before = units_.size();
  while (units_.size() == before) {
    if (blockUsed_ >= blockEnd_) {
      const std::size_t n = file_->Read(std::span(block_.get(), kBlockSize));
      blockUsed_ = 0;
      blockEnd_ = n;
      if (n == 0) {
        // The end (or a read error): a cut UTF-8 sequence is judged now; a lone
        // last byte of UTF-16 is no unit.
        if (encoding_ == Encoding::Utf8) decoder_.Feed({}, true, units_);
        ended_ = true;
        return units_.size() > before;
      }
    }
    const std::span<const std::uint8_t> bytes(block_.get() + blockUsed_, blockEnd_ - blockUsed_);
    blockUsed_ = blockEnd_;
    if (encoding_ == Encoding::Utf8) {
      decoder_.Feed(bytes, false, units_);
    } else {
      std::size_t i = 0;
      if (carry_ >= 0 && !bytes.empty()) {
        units_.push_back(static_cast<char16_t>(carry_ | (bytes[0] << 8)));
        carry_ = -1;
        i = 1;
      }
      for (; i + 1 < bytes.size(); i += 2) units_.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
      if (i < bytes.size()) carry_ = bytes[i];
    }
  }
  return true;
}

void ProgramFileReader::SkipBlanksBeforeNumber(std::size_t most) {
  for (std::size_t blanks = 0; blanks <= most; ++blanks) {
    // Fill keeps the units from next_ on, so the blanks counted stay where they are.
    if (next_ + blanks == units_.size() && !Fill()) return;
    const char16_t unit = units_[next_ + blanks];
    if (unit >= u'0' && unit <= u'9') {
      next_ += blanks;
      return;
    }
    if (unit != u' ' && unit != u'\t') return;
  }
}

bool ProgramFileReader::TakeNotUtf8() {
  if (!notUtf8Seen_ || notUtf8Taken_) return false;
  notUtf8Taken_ = true;
  return true;
}

bool ProgramFileReader::ReadLine(std::span<char16_t> line) {
  if (line.empty()) return false;
  if (!begun_ && !Begin()) return false;
  if (Interrupted()) return false;
  if (encoding_ == Encoding::Utf8 && atLineStart_) SkipBlanksBeforeNumber(line.size() - 1);
  std::size_t count = 0;
  while (count + 1 < line.size() && HaveUnit()) {
    char16_t unit = units_[next_++];
    const bool afterHigh = handedLast_ >= 0xD800 && handedLast_ <= 0xDBFF;
    handedLast_ = unit;
    if (encoding_ == Encoding::Utf8 && unit >= 0xDC80 && unit <= 0xDCFF && !afterHigh) {
      unit = kReplacement; // a byte that did not decode
      notUtf8Seen_ = true;
    }
    line[count++] = unit;
    if (unit == u'\n') break;
  }
  line[count] = 0;
  if (count == 0) return false;
  position_ = nextPosition_;
  atLineStart_ = line[count - 1] == u'\n';
  if (atLineStart_) ++nextPosition_;
  return true;
}

} // namespace vz
