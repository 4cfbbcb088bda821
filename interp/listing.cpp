// Listing: stored lines back to source text, on the console (list) or into a
// program file (save). The listing is the whole program file format: a saved file
// is the byte-order mark followed by the listing; a save that succeeded names the
// program's file.
#include <algorithm>

#include "files/program_file.h"
#include "interp/statement_routines.h"

namespace vz {

void StatementRoutines::SetCurrentFileName(std::u16string_view name) {
  const std::size_t length = std::min(name.size(), currentFileName_.size() - 1);
  std::copy_n(name.begin(), length, currentFileName_.begin());
  currentFileName_[length] = 0;
  ++programFileMark_;
}

bool StatementRoutines::ListLines(OutputStream* stream, std::uint16_t first, std::uint16_t last) {
  for (const Byte* record = FindLineAtOrAfter(first); IsRecord(record); record += ReadU16(record + 2)) {
    const std::uint16_t number = ReadU16(record);
    if (number > last) return true;
    if (!FormatOutput(stream, u"%d", {unsigned{number}})) return false;
    if (!ListRecordTokens(stream, record)) return false;
  }
  return true;
}

bool StatementRoutines::ListRecordTokens(OutputStream* stream, const Byte* record) {
  const Byte* const limit = program_.Data() + kProgramAreaSize;
  ListingState state;
  for (const Byte* p = record + 4; p < limit;) {
    if (*p == kTokEol) return FormatOutput(stream, u"\r\n");
    if (!ListToken(stream, record, p, state)) return false;
  }
  return true;
}

bool StatementRoutines::ListToken(OutputStream* stream, const Byte* record, const Byte*& p, ListingState& state) {
  const Byte* const limit = program_.Data() + kProgramAreaSize;
  const Byte b = *p;
  bool ok = true;
  bool constant = false;
  bool zero = false; // a decimal 0 listed as "0"
  if (b == kTokPad) {
    // An alignment pad (an even offset, directly before a marker or the end
    // of the line) comes back from the tokenizer by itself; any other pad was
    // typed as U+FEFF and lists as that unit, so that it reads back in place.
    const Byte next = p + 1 < limit ? p[1] : kTokEol;
    const bool beforeMarker = (next >= kTokDecimal && next <= kTokText) || next == kTokEol;
    const bool joinsConstants = state.afterConstant && (next == kTokDecimal || next == kTokHex);
    const bool aligns = (p - record) % 2 == 0 && beforeMarker && !joinsConstants;
    if (aligns)
      constant = state.afterConstant;
    else
      ok = FormatOutput(stream, u"\uFEFF");
    ++p;
  } else if (b == kTokDecimal || b == kTokHex) {
    ok = ListConstant(stream, p, zero);
    constant = true;
    p += 3;
  } else if (b == kTokString || b == kTokText) {
    std::array<char16_t, kSourceLineSize> text;
    ++p;
    const std::u16string_view units(text.data(), CopyRun(p, limit, text));
    ok = FormatOutput(stream, b == kTokString ? u"\"%s\"" : u"%s", {units});
  } else if (b >= 0x80) {
    const std::u16string_view keyword = KeywordText(b);
    if (keyword.empty()) {
      ok = FormatOutput(stream, u"[?%x?]", {unsigned{b}});
    } else if (state.afterZero && keyword[0] == u'x') {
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
  state.afterConstant = constant;
  state.afterZero = zero;
  return ok;
}

bool StatementRoutines::ListConstant(OutputStream* stream, const Byte* p, bool& zero) {
  const Byte* const limit = program_.Data() + kProgramAreaSize;
  const unsigned value = p + 3 <= limit ? ReadU16(p + 1) : 0;
  const Byte next = p + 3 < limit ? p[3] : kTokEol;
  if (*p == kTokHex) {
    // The value 0 lists as 0x alone, which reads back as 0 and is never
    // longer than the text it was typed as.
    return value == 0 ? FormatOutput(stream, u"0x") : FormatOutput(stream, u"0x%x", {value});
  }
  if (value == 0 && next == 'x') {
    // "0x" would read back as a hexadecimal constant; a 0 typed before the
    // variable x took at least two units ("00x"), so 00 is never longer.
    return FormatOutput(stream, u"00");
  }
  zero = value == 0;
  return FormatOutput(stream, u"%d", {value});
}

void StatementRoutines::DoList() {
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
      if (b == kTokDecimal)
        last = ReadOperand();
      else
        PutBack();
    }
  }
  ListLines(nullptr, first, last);
}

void StatementRoutines::DoSave() {
  std::array<char16_t, kFileNameSize> name{};
  const Byte b = NextTokenByte();
  if (b == ':' || b == kTokEol || b == '\'') {
    if (currentFileName_[0] == 0) {
      ReportError(Error::Parameter);
      return;
    }
    name = currentFileName_;
    PutBack();
  } else if (b == kTokString) {
    CopyUnits(name);
  } else {
    ReportError(Error::Syntax);
    return;
  }
  const std::u16string_view nameText(name.data());
  platform::Opened<platform::FileReplacement> opened = files_.OpenToReplace(FileSystemName(nameText));
  if (!opened.file) {
    ReportFileFailure(nameText, opened.failure);
    ReportError(Error::SaveError);
    return;
  }
  ProgramFileWriter file(std::move(opened.file));
  const bool written = file.Write(u"\uFEFF") && ListLines(&file, 1, 32767) && file.Commit();
  if (!written) {
    ReportFileFailure(nameText, file.Failure());
    ReportError(Error::SaveError);
    return;
  }
  SetCurrentFileName(nameText);
}

} // namespace vz
