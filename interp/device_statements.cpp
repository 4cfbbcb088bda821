// Statements that talk to the screen, the graphics plane and the device. Each
// checks its arguments before it calls the console, the plane or the platform,
// which take what they are given.
#include "interp/interpreter.h"

namespace vz {

void Interpreter::PrintItems() {
  // Whether the item just read is the statement's last: its text and the row
  // end then reach the screen together.
  const auto endsHere = [this] {
    const Byte after = NextTokenByte();
    PutBack();
    return after == kTokEol || after == ':' || after == '\'';
  };
  Byte last = 0;
  Byte c = NextTokenByte();
  while (c != kTokEol && c != ':' && c != '\'') {
    last = c;
    switch (c) {
    case kTokString: {
      // The literal and room for a row end after it.
      std::array<char16_t, kSourceLineSize + 1> text;
      const std::size_t length = CopyUnits(std::span(text).first<kSourceLineSize>());
      if (endsHere()) {
        text[length] = u'\n';
        screen_.PrintLine({text.data(), length + 1});
        return;
      }
      screen_.PutText({text.data(), length});
      break;
    }
    case ',': screen_.PrintTab(); break;
    case ';': break;
    case kChr: {
      const int value = EvalExpression();
      if (stopFlag_) return;
      const char16_t unit = static_cast<char16_t>(value);
      if (unit != 0) screen_.PutText({&unit, 1});
      break;
    }
    default: {
      PutBack();
      const int value = EvalExpression();
      if (stopFlag_) return;
      // What FormatOutput writes for "%d", without reading a format, and room
      // for a row end after it.
      std::array<char16_t, kNumberUnits + 1> line;
      const std::u16string_view digits = FormatNumber<10>(value, std::span(line).first<kNumberUnits>());
      if (endsHere()) {
        line.back() = u'\n';
        screen_.PrintLine({digits.data(), digits.size() + 1});
        return;
      }
      screen_.PutText(digits);
      break;
    }
    }
    c = NextTokenByte();
  }
  PutBack();
  if (last != ';' && last != ',') screen_.PrintRowEnd();
}

void Interpreter::DoLocate() {
  const int column = EvalExpression();
  if (stopFlag_ || !ExpectComma()) return;
  const int row = EvalExpression();
  if (!stopFlag_) screen_.Locate(column, row);
}

void Interpreter::DoWidth() {
  const int columns = EvalExpression();
  if (stopFlag_ || !ExpectComma()) return;
  const int rows = EvalExpression();
  if (stopFlag_) return;
  auto fits = [](int n) { return n >= kMinScreenSize && n <= kMaxScreenSize; };
  if (!fits(columns) || !fits(rows)) {
    ReportError(Error::Parameter);
    return;
  }
  screen_.SetSize(columns, rows);
}

void Interpreter::DoConsole() {
  const int top = EvalExpression();
  if (stopFlag_ || !ExpectComma()) return;
  const int rows = EvalExpression();
  if (stopFlag_) return;
  if (top < 0 || rows < 1 || top + rows > screen_.GetRows()) {
    ReportError(Error::Parameter);
    return;
  }
  screen_.SetRegion(top, rows);
}

bool Interpreter::ReadColour(std::array<std::uint8_t, 3>& rgb) {
  for (int i = 0; i < 3; ++i) {
    const int value = EvalExpression();
    if (stopFlag_) return false;
    if (value < 0 || value > 255) {
      ReportError(Error::Parameter);
      return false;
    }
    rgb[i] = static_cast<std::uint8_t>(value);
    if (i < 2 && !ExpectComma()) return false;
  }
  return true;
}

void Interpreter::DoWaitms() {
  const int milliseconds = EvalExpression();
  if (stopFlag_) return;
  if (milliseconds < 0 || milliseconds > 3000) {
    ReportError(Error::Parameter);
    return;
  }
  services_.Sleep(milliseconds);
}

void Interpreter::DoGraph() {
  const Byte b = NextTokenByte();
  PutBack();
  if (b == ':' || b == kTokEol || b == '\'') {
    plane_.Close();
    return;
  }
  const int rows = EvalExpression();
  if (stopFlag_ || !ExpectComma()) return;
  const int width = EvalExpression();
  if (stopFlag_ || !ExpectComma()) return;
  const int height = EvalExpression();
  if (stopFlag_) return;
  auto size = [](int n) { return n >= 1 && n <= kMaxPictureSize; };
  if (rows < 1 || rows > screen_.GetRows() - 2 || !size(width) || !size(height)) {
    ReportError(Error::Parameter);
    return;
  }
  plane_.Open(rows, width, height);
}

void Interpreter::DoPset() {
  const int x = EvalExpression();
  if (stopFlag_ || !ExpectComma()) return;
  const int y = EvalExpression();
  if (!stopFlag_) plane_.SetPixel(x, y);
}

} // namespace vz
