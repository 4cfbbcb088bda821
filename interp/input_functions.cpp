// The functions that reach outside the interpreter: waitchar, waitkey and input ask
// the UI side for a character, a key or a line; pointr, pointg and pointb read a
// pixel of the graphics plane back.
#include <algorithm>

#include "interp/statement_routines.h"
#include "interp/tokenizer.h"

namespace vz {

int StatementRoutines::WaitFunction(InputKind kind) {
  std::array<char16_t, 2> answer{};
  input_.RequestInput(answer, kind);
  if (Quitting()) {
    Stop(RunRequest::Exit);
    return 0;
  }
  return static_cast<std::int16_t>(answer[0]);
}

int StatementRoutines::InputFunctionCall() {
  if (NextTokenByte() != '(') {
    PutBack();
    return InputFunction(u"? ");
  }
  if (NextTokenByte() != kTokString) {
    ReportError(Error::Syntax);
    return 0;
  }
  std::array<char16_t, kSourceLineSize> prompt;
  const std::size_t length = CopyUnits(prompt);
  if (NextTokenByte() != ')') {
    ReportError(Error::Syntax);
    return 0;
  }
  return InputFunction({prompt.data(), length});
}

// Asks until the answer evaluates: an empty answer, one that does not tokenize and
// one whose evaluation fails (its message shown) are each followed by "RE-ENTER"
// and the same prompt. Answers are tokenized into a buffer of their own, so the
// token line buffer (which may hold the direct line being executed) is left alone.
int StatementRoutines::InputFunction(std::u16string_view promptText) {
  // An answer may itself call input; the nesting is bounded so that no answer can
  // exhaust the thread's stack.
  if (inputDepth_ == kInputNestingLimit) {
    ReportError(Error::StackOverflow);
    return 0;
  }
  struct DepthGuard {
    int& depth;
    explicit DepthGuard(int& d) : depth(d) { ++depth; }
    ~DepthGuard() { --depth; }
  } guard(inputDepth_);
  std::array<char16_t, kSourceLineSize> prompt{};
  const std::size_t promptLength = std::min(promptText.size(), prompt.size() - 1);
  std::copy_n(promptText.begin(), promptLength, prompt.begin());
  alignas(4) std::array<Byte, kTokenLineSize> answerLine{};
  const std::span<const Byte> outerAnswer = answerLine_;
  answerLine_ = answerLine;

  int value = 0;
  for (;;) {
    screen_.PutPrompt({prompt.data(), promptLength});
    input_.RequestInput(sourceLine_, InputKind::Line);
    if (Quitting()) {
      Stop(RunRequest::Exit);
      break;
    }
    if (sourceLine_[0] == kCancelCode) break; // given up: the value 0
    if (sourceLine_[0] != 0 && TokenizeLine(std::u16string_view(sourceLine_.data()), answerLine)) {
      const Position resume = execPointer_;
      execPointer_ = answerLine.data();
      value = EvalExpression();
      execPointer_ = resume;
      // A session that ended during the answer (an input inside it found no
      // more input) ends here too, without asking again.
      if (!stopFlag_ || Quitting()) break;
      stopFlag_ = false; // the failure was shown; ask again
      errorShown_ = false;
      value = 0;
    }
    screen_.PutText(u"RE-ENTER\n");
  }
  answerLine_ = outerAnswer;
  return static_cast<std::int16_t>(value);
}

int StatementRoutines::PointFunction(int shift) {
  if (NextTokenByte() != '(') {
    ReportError(Error::Syntax);
    return 0;
  }
  const int x = EvalExpression();
  if (stopFlag_) return 0;
  if (NextTokenByte() != ',') {
    ReportError(Error::Syntax);
    return 0;
  }
  const int y = EvalExpression();
  if (stopFlag_) return 0;
  if (NextTokenByte() != ')') {
    ReportError(Error::Syntax);
    return 0;
  }
  return static_cast<int>((plane_.GetPixel(x, y) >> shift) & 0xFF);
}

} // namespace vz
