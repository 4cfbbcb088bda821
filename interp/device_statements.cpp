// Statements that talk to the screen, the graphics plane and the device. Each
// checks its arguments before it calls the console, the plane or the platform,
// which take what they are given.
#include "interp/print_text.h"
#include "interp/statement_routines.h"

namespace vz {

namespace {

// The text of a print's items not yet handed to the screen. The text of
// literals and lone variables, whose reading has no effect of its own, gathers
// here so that a line reaches the screen in one call (the screen takes texts
// one after the other as it takes them joined); any other item hands it over
// first. Its units stand apart from the count of them, which then stays in a
// register while the units are handed to the screen.
class PrintText {
public:
  // Room for a literal after a number, or a number after a literal, and a row end.
  using Units = std::array<char16_t, kSourceLineSize + kNumberUnits + 1>;

  explicit PrintText(Units& units) : text_(units) {}

  std::size_t Used() const { return used_; }
  // The room after the units gathered; Grow counts what was written there.
  std::span<char16_t> Rest() { return std::span(text_).subspan(used_); }
  void Grow(std::size_t units) { used_ += units; }
  void HandOver(Screen& screen) {
    if (used_ != 0) screen.PutText({text_.data(), used_});
    used_ = 0;
  }
  // After an item's text: the statement's last item (`ends`) takes the row end
  // with it, and the answer is whether it did.
  bool ItemEnds(Screen& screen, bool ends) {
    if (ends) {
      text_[used_] = u'\n';
      screen.PrintLine({text_.data(), used_ + 1});
      return true;
    }
    return false;
  }

private:
  Units& text_;
  std::size_t used_ = 0;
};

} // namespace

void StatementRoutines::PrintItems() {
  // Whether the item just read is the statement's last: its text and the row
  // end then reach the screen together.
  const auto endsHere = [&] {
    const Byte after = NextTokenByte();
    PutBack();
    return EndsPrint(after);
  };
  // A lone variable as the whole item: its value, read as the evaluator reads
  // it, with nothing else that could happen meanwhile (no error, no input, no
  // output). Otherwise false, nothing read. `ends`: whether the statement
  // ends after it.
  const auto loneVariable = [&](int& value, bool& ends) {
    const Position start = execPointer_;
    const Byte b = NextTokenByte();
    const Byte after = NextTokenByte();
    PutBack();
    ends = EndsPrint(after);
    if (EndsPrintItem(after) && VariableValue(b, value)) return true;
    execPointer_ = start;
    return false;
  };
  PrintText::Units units;
  PrintText text(units);
  Byte last = 0;
  Byte c = NextTokenByte();
  while (!EndsPrint(c)) {
    last = c;
    switch (c) {
    case kTokString: {
      if (text.Used() > kNumberUnits + 1) text.HandOver(screen_);
      text.Grow(CopyUnits(text.Rest().first(kSourceLineSize)));
      if (text.ItemEnds(screen_, endsHere())) return;
      break;
    }
    case ',':
      text.HandOver(screen_);
      screen_.PrintTab();
      break;
    case ';': break;
    case kChr: {
      text.HandOver(screen_);
      const int value = EvalExpression();
      if (stopFlag_) return;
      const char16_t unit = static_cast<char16_t>(value);
      if (unit != 0) screen_.PutText({&unit, 1});
      break;
    }
    default: {
      PutBack();
      int value;
      bool ends;
      if (!loneVariable(value, ends)) {
        text.HandOver(screen_);
        value = EvalExpression();
        if (stopFlag_) return;
        ends = endsHere();
      }
      if (text.Used() > kSourceLineSize) text.HandOver(screen_);
      // What FormatOutput writes for "%d", without reading a format.
      text.Grow(FormatDecimalAt(value, text.Rest().first<kNumberUnits>()));
      if (text.ItemEnds(screen_, ends)) return;
      break;
    }
    }
    c = NextTokenByte();
  }
  PutBack();
  text.HandOver(screen_);
  if (last != ';' && last != ',') screen_.PrintRowEnd();
}

void StatementRoutines::DoLocate() {
  const int column = EvalExpression();
  if (stopFlag_ || !ExpectComma()) return;
  const int row = EvalExpression();
  if (!stopFlag_) screen_.Locate(column, row);
}

void StatementRoutines::DoWidth() {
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

void StatementRoutines::DoConsole() {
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

bool StatementRoutines::ReadColour(std::array<std::uint8_t, 3>& rgb) {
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

void StatementRoutines::DoWaitms() {
  const int milliseconds = EvalExpression();
  if (stopFlag_) return;
  if (milliseconds < 0 || milliseconds > 3000) {
    ReportError(Error::Parameter);
    return;
  }
  services_.Sleep(milliseconds);
}

void StatementRoutines::DoGraph() {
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

void StatementRoutines::DoPset() {
  const int x = EvalExpression();
  if (stopFlag_ || !ExpectComma()) return;
  const int y = EvalExpression();
  if (!stopFlag_) plane_.SetPixel(x, y);
}

} // namespace vz
