// Listing: stored lines back to source text, on the console (list) or into a
// program file (save). The listing is the whole program file format: a saved file
// is the byte-order mark followed by the listing.
#include "files/program_file.h"
#include "interp/interpreter.h"

namespace vz {

// Walks the stored records from the first one numbered at least `first`. A record holds its line
// number in bytes 0 and 1, the distance to the next record in bytes 2 and 3, and its tokens from
// byte 4. Returns false as soon as an output call fails, true when the range is done, even if it
// held no line.
bool Interpreter::ListLines(OutputStream* stream, std::uint16_t first, std::uint16_t last) {
  const Byte* const limit = programArea_.data() + kProgramAreaSize;
  std::array<char16_t, kSourceLineSize> text;
  for (const Byte* record = FindLineAtOrAfter(first); IsRecord(record); record += ReadU16(record + 2)) {
    const std::uint16_t number = ReadU16(record);
    // Stopping here relies on the records lying in ascending order of line number.
    if (number > last) return true;
    if (!FormatOutput(stream, u"%d", {unsigned{number}})) return false;
    const Byte* p = record + 4;
    while (p < limit) {
      const Byte b = *p;
      bool ok = true;
      if (b == kTokEol) {
        if (!FormatOutput(stream, u"\r\n")) return false;
        break;
      } else if (b == kTokPad) {
        ++p;
      } else if (b == kTokDecimal || b == kTokHex) {
        // The token byte is followed by a 16-bit value, hence the step of 3. The token keeps the
        // notation: 16 lists as 16 or as 0x10.
        ok = FormatOutput(stream, b == kTokDecimal ? u"%d" : u"0x%x", {unsigned{ReadU16(p + 1)}});
        p += 3;
      } else if (b == kTokString) {
        ++p;
        // CopyRun has to move p past the run, as nothing else in this branch does.
        ok = FormatOutput(stream, u"\"%s\"", {std::u16string_view(text.data(), CopyRun(p, limit, text))});
      } else if (b == kTokText) {
        ++p;
        ok = FormatOutput(stream, u"%s", {std::u16string_view(text.data(), CopyRun(p, limit, text))});
      } else if (b >= 0x80) {
        const std::u16string_view keyword = KeywordText(b);
        // A byte without a keyword is listed visibly as its hex value in brackets, and the listing
        // goes on.
        ok = keyword.empty() ? FormatOutput(stream, u"[?%x?]", {unsigned{b}})
                             : FormatOutput(stream, u"%s", {keyword});
        ++p;
      } else {
        ok = FormatOutput(stream, u"%c", {unsigned{b}});
        ++p;
      }
      if (!ok) return false;
    }
  }
  return true;
}

void Interpreter::DoList() {
  auto endsStatement = [](Byte b) { return b == ':' || b == kTokEol || b == '\''; };
  std::uint16_t first = 1;
  std::uint16_t last = 32767;
  Byte b = NextTokenByte();
  if (endsStatement(b)) {
    PutBack();
  } else {
    if (b == kTokDecimal) {
      first = ReadOperand();
      b = NextTokenByte();
    }
    if (b != '-') {
      PutBack();
      last = first;
    } else {
      b = NextTokenByte();
      if (b == kTokDecimal) last = ReadOperand();
      else PutBack();
    }
  }
  ListLines(nullptr, first, last);
}

void Interpreter::DoSave() {
  std::array<char16_t, kFileNameSize> name{};
  const Byte b = NextTokenByte();
  if (b == ':' || b == kTokEol || b == '\'') {
    if (currentFileName_[0] == 0) { ReportError(Error::Parameter); return; }
    name = currentFileName_;
    PutBack();
  } else if (b == kTokString) {
    CopyUnits(name);
  } else {
    ReportError(Error::Syntax);
    return;
  }
  const std::u16string_view nameText(name.data());
  ProgramFileWriter file;
  if (!file.Open(FileSystemName(nameText))) { ReportError(Error::SaveError); return; }
  // The chain stops at the first failure, so Commit runs only after the mark and every line were
  // written; otherwise the writer's destructor discards the temporary file.
  const bool written = file.Write(u"\uFEFF") && ListLines(&file, 1, 32767) && file.Commit();
  if (!written) { ReportError(Error::SaveError); return; }
  // Reached only after a successful commit, so a failed save leaves the current file name as it
  // was.
  SetCurrentFileName(nameText);
}

} // namespace vz
