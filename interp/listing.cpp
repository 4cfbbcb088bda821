// Listing: stored lines back to source text, on the console (list) or into a
// program file (save). The listing is the whole program file format: a saved file
// is the byte-order mark followed by the listing.
#include "files/program_file.h"
#include "interp/interpreter.h"

namespace vz {

bool Interpreter::ListLines(OutputStream* stream, std::uint16_t first, std::uint16_t last) {
  const Byte* const limit = program_.Data() + kProgramAreaSize;
  std::array<char16_t, kSourceLineSize> text;
  for (const Byte* record = FindLineAtOrAfter(first); IsRecord(record); record += ReadU16(record + 2)) {
    const std::uint16_t number = ReadU16(record);
    if (number > last) return true;
    if (!FormatOutput(stream, u"%d", {unsigned{number}})) return false;
    const Byte* p = record + 4;
    // Whether the item just listed was a constant (the line number is one): a pad
    // between two constants must list as U+FEFF, or their digits would join.
    bool afterConstant = true;
    bool afterZero = false;
    while (p < limit) {
      const Byte b = *p;
      bool ok = true;
      bool constant = false;
      bool zero = false;   // a decimal 0 listed as "0"
      if (b == kTokEol) {
        if (!FormatOutput(stream, u"\r\n")) return false;
        break;
      } else if (b == kTokPad) {
        // An alignment pad (an even offset, directly before a marker or the end
        // of the line) comes back from the tokenizer by itself; any other pad was
        // typed as U+FEFF and lists as that unit, so that it reads back in place.
        const Byte next = p + 1 < limit ? p[1] : kTokEol;
        const bool beforeMarker = (next >= kTokDecimal && next <= kTokText) || next == kTokEol;
        const bool joinsConstants = afterConstant && (next == kTokDecimal || next == kTokHex);
        const bool aligns = (p - record) % 2 == 0 && beforeMarker && !joinsConstants;
        if (aligns) constant = afterConstant;
        else ok = FormatOutput(stream, u"\uFEFF");
        ++p;
      } else if (b == kTokDecimal || b == kTokHex) {
        const unsigned value = p + 3 <= limit ? ReadU16(p + 1) : 0;
        const Byte next = p + 3 < limit ? p[3] : kTokEol;
        if (b == kTokHex) {
          // The value 0 lists as 0x alone, which reads back as 0 and is never
          // longer than the text it was typed as.
          ok = value == 0 ? FormatOutput(stream, u"0x") : FormatOutput(stream, u"0x%x", {value});
        } else if (value == 0 && next == 'x') {
          // "0x" would read back as a hexadecimal constant; a 0 typed before the
          // variable x took at least two units ("00x"), so 00 is never longer.
          ok = FormatOutput(stream, u"00");
        } else {
          ok = FormatOutput(stream, u"%d", {value});
          zero = b == kTokDecimal && value == 0;
        }
        constant = true;
        p += 3;
      } else if (b == kTokString) {
        ++p;
        ok = FormatOutput(stream, u"\"%s\"", {std::u16string_view(text.data(), CopyRun(p, limit, text))});
      } else if (b == kTokText) {
        ++p;
        ok = FormatOutput(stream, u"%s", {std::u16string_view(text.data(), CopyRun(p, limit, text))});
      } else if (b >= 0x80) {
        const std::u16string_view keyword = KeywordText(b);
        if (keyword.empty()) {
          ok = FormatOutput(stream, u"[?%x?]", {unsigned{b}});
        } else if (afterZero && keyword[0] == u'x') {
          // Directly after a 0, xor lists as Xor: "0xor" would read back as a
          // hexadecimal constant, and it could only have been typed with a
          // capital X ("0Xor", as long) or a longer zero.
          ok = FormatOutput(stream, u"X%s", {keyword.substr(1)});
        } else {
          ok = FormatOutput(stream, u"%s", {keyword});
        }
        ++p;
      } else {
        ok = FormatOutput(stream, u"%c", {unsigned{b}});
        ++p;
      }
      if (!ok) return false;
      afterConstant = constant;
      afterZero = zero;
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
  const bool written = file.Write(u"\uFEFF") && ListLines(&file, 1, 32767) && file.Commit();
  if (!written) { ReportError(Error::SaveError); return; }
  SetCurrentFileName(nameText);
}

} // namespace vz
