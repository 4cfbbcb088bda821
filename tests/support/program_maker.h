// Random programs full of jumps, calls, loops, assignments, tests and prints, for
// running both ways (from the token bytes and from the compiled steps) and
// comparing. A program always stops: its lines count their entries and end the
// run with an error after 400 of them. Choices is a callable giving a number
// 0..n-1 for n. A program is UTF-8 text, lines separated by \n (ProgramFileText
// makes a program file's text of it).
#pragma once

#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include "platform/utf8.h"

namespace vz::testing {

// Every line starts with a guard that counts line entries and ends the run after
// 400 of them with an error (an array index out of bounds; an if would skip the
// rest of its line). A loop that stays inside one line runs at most 8 rounds,
// because each line holds at most one for, whose limit lies a few steps from its
// start (or, wrapped round, behind it), and the loop variables (I, J, K, i) are
// assigned by nothing else.
// A program's text as a program file holds it: a byte order mark, CR LF line ends.
inline std::u16string ProgramFileText(std::string_view program) {
  std::u16string text = u"\uFEFF";
  for (const char16_t unit : DecodeUtf8(program)) {
    if (unit == u'\n') text += u'\r';
    text += unit;
  }
  return text;
}

// Choices drawn from a seeded generator: the same seed, the same programs.
class RandomChoices {
public:
  explicit RandomChoices(unsigned seed) : random_(seed) {}
  int operator()(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

private:
  std::mt19937 random_;
};

template <class Choices>
class ProgramMaker {
public:
  explicit ProgramMaker(Choices& choices) : choices_(choices) {}

  std::string Program() {
    // Half the programs put return and next anywhere. The others loop in a main
    // part that calls lines of a second part, where the returns are, and only
    // have next after a for, so that they run long.
    orderly_ = Pick(2) == 0;
    std::string program;
    const int lines = 4 + Pick(12);
    main_ = orderly_ ? lines / 2 : lines;
    program += "1 graph 5,8,8\n";
    if (Pick(8) == 0) program += "5 tron\n";
    for (int n = 1; n <= lines; ++n) {
      std::string line = std::to_string(10 * n) + " Z=Z+1:@(Z/400*30000+9)=Z";
      bool hasFor = false;
      const int statements = 1 + Pick(4);
      for (int s = 0; s < statements; ++s) line += Separator() + Statement(lines, n > main_, hasFor);
      if (orderly_ && n == main_) line += ":goto 10";
      if (orderly_ && n > main_ && Pick(2) == 0) line += ":return";
      program += line + "\n";
    }
    if (Pick(6) == 0) program += std::to_string(10 * lines + 5) + " :\n"; // a line of separators only
    return program;
  }

private:
  int Pick(int n) { return choices_(n); }

  std::string Separator() {
    static const char* const kSeparators[] = {":", " ", " : ", "::", "\t"};
    return kSeparators[Pick(5)];
  }
  std::string Return(bool inCalledPart) { return !orderly_ || inCalledPart ? "return" : "print " + Operand() + ";:"; }
  std::string Next(bool hasFor) { return !orderly_ || hasFor ? "next" : Assignment(); }
  // A goto target: mostly lines that exist, now and then one that does not; in an
  // orderly program a line of the main part.
  std::string Line(int lines) {
    if (orderly_) return std::to_string(10 * (1 + Pick(main_)));
    return Pick(10) == 0 ? "7" : std::to_string(10 * (1 + Pick(lines)));
  }
  std::string Call(int lines, bool inCalledPart) {
    if (!orderly_) return "gosub " + Line(lines);
    if (inCalledPart) return Assignment();
    return "gosub " + std::to_string(10 * (main_ + 1 + Pick(lines - main_)));
  }
  std::string Operand() {
    // Orderly programs leave out the likely errors: the elements after @(1) and
    // division. The edges of the values are there: 32767, 0x8000 (-32768), -1.
    static const char* const kOperands[] = {"A",     "B",      "C",    "a",     "b",     "I",       "J",
                                            "i",     "0",      "1",    "2",     "3",     "7",       "100",
                                            "32767", "0x8000", "-1",   "abs A", "not b", "(A+7)",   "-a",
                                            "@(1)",  "@(A)",   "@(I)", "@(a)",  "@(-1)", "@(24575)"};
    constexpr int kSafe = 21; // the operands before @(A)
    return kOperands[Pick(orderly_ ? kSafe : static_cast<int>(std::size(kOperands)))];
  }
  std::string Expression() {
    static const char* const kOperators[] = {
        "+", "-", "*", "/", "=", "<", ">=", "<>", "<=", ">", " and ", " or ", " xor "};
    std::string text = Operand();
    for (int count = Pick(3); count > 0; --count) {
      const char* op = kOperators[Pick(static_cast<int>(std::size(kOperators)))];
      text += (orderly_ && *op == '/' ? "+" : op) + Operand();
    }
    if (Pick(12) == 0) text += "+rnd 3"; // not compiled: the statement is left to its routine
    return text;
  }
  std::string Target() { return Pick(5) == 0 ? "?" : std::string(1, "ABCab"[Pick(5)]); }
  std::string Variable() { return std::string(1, "ABCab"[Pick(5)]); }
  std::string Constant() {
    static const char* const kConstants[] = {"0", "1", "7", "100", "32767", "0x8000", "0xFFFF"};
    return kConstants[Pick(static_cast<int>(std::size(kConstants)))];
  }
  std::string Relation() {
    static const char* const kRelations[] = {"=", "<>", "<", "<=", ">", ">="};
    return kRelations[Pick(6)];
  }
  std::string Assignment() {
    std::string target = Target();
    if (target == "?") {
      // An element indexed by a variable or by an expression, given a constant or
      // an expression.
      target = "@(" + (Pick(2) ? Variable() : Expression()) + ")";
      return target + "=" + (Pick(2) ? Constant() : Expression());
    }
    switch (Pick(4)) {
    case 0: return target + "=" + target + (Pick(2) ? "+" : "-") + Constant(); // in place, wrapping round
    case 1: return target + "=" + Constant();
    default: return target + "=" + Expression();
    }
  }
  // An if condition: a variable, an element indexed by a variable (in an orderly
  // program the first element, as its index may lie anywhere) or an expression
  // against a constant, or any expression.
  std::string Condition() {
    switch (Pick(4)) {
    case 0: return Variable() + Relation() + Constant();
    case 1: return Expression() + Relation() + Constant();
    case 2: return "@(" + (orderly_ ? std::string("1") : Variable()) + ")" + Relation() + Constant();
    default: return Expression();
    }
  }
  std::string Statement(int lines, bool inCalledPart, bool& hasFor) {
    switch (Pick(20)) {
    case 0:
    case 1:
    case 2:
    case 14:
    case 15: return Assignment();
    case 3: return "if " + Condition() + " then " + Assignment();
    case 4: return "if " + Condition() + " then " + Line(lines);
    case 5: return "goto " + Line(lines);
    case 6: return Pick(4) == 0 && !orderly_ ? "goto " + Operand() + "*10" : Call(lines, inCalledPart);
    case 7: return Return(inCalledPart);
    case 8:
      if (hasFor) return Next(hasFor);
      hasFor = true;
      {
        // The limit a few steps from the start, which both read the same value: a
        // step of 2 meets it exactly, so that it cannot step over it and wrap round.
        const char variable = "IJKi"[Pick(4)];
        const std::string loop = std::string("for ") + variable + "=", start = Operand();
        // A step of 0 ends at the first next when the limit is not below the start.
        std::string header;
        switch (Pick(5)) {
        case 0: header = loop + start + " to " + start + "+6 step 2"; break;
        case 1: header = loop + start + " to " + start + "-7 step -1"; break;
        case 2: header = loop + start + " to " + (Pick(2) ? start : std::string("32767")) + " step 0"; break;
        default: header = loop + start + " to " + start + "+7"; break;
        }
        // Now and then a loop of one element set to a constant and its next, in
        // one line: indexed by the loop's own variable (so that it runs into the
        // array's edges) or by another.
        if (Pick(3) != 0) return header;
        const std::string index = Pick(2) ? std::string(1, variable) : std::string(1, "IJKiABCab"[Pick(9)]);
        return header + Separator() + "@(" + index + ")=" + Constant() + Separator() + "next";
      }
    case 9: return hasFor ? Next(hasFor) : Call(lines, inCalledPart);
    case 10: return Pick(3) == 0 ? Next(hasFor) : Return(inCalledPart);
    case 11: return "print " + Expression() + ";\" \";:"; // a print item list ends at a colon
    case 16:
    case 17: return Print();
    case 12: return Pick(2) ? "rem a remark" : "' a remark";
    case 13: return Pick(3) ? "@(3)=" + Expression() : "troff";
    default:
      // Points of an 8 x 8 plane, some outside it, and the odd pset without its y.
      switch (Pick(4)) {
      case 0: return "print pointr(" + Operand() + "," + Operand() + ");\":\";:";
      case 1: return "fcolor " + Operand() + ",9,9";
      default: return Pick(10) ? "pset " + Expression() + "," + Expression() : "pset " + Operand();
      }
    }
  }
  // A print of literals, lone variables, ; and , (each way of ending: the line,
  // a colon, a remark; after a value, a ; or a ,), now and then with an item
  // that is no literal or lone variable. Its literals hold control units,
  // units outside ASCII and a surrogate pair, and may run to a row's end and
  // past it.
  std::string Print() {
    static const char* const kPieces[] = {"x",      " ",          "ab",   "\a",     "\b",     "\t",
                                          "\r",     "\x0c",       "\x1b", "\u00e9", "\u20ac", "\U0001F600",
                                          "\u6f22", "0123456789", ";",    ","};
    static const char* const kKeywords[] = {"print ", "? ", "debug "};
    std::string text = kKeywords[Pick(3)];
    for (int items = Pick(6); items > 0; --items) {
      switch (Pick(7)) {
      case 0:
      case 1: {
        std::string literal;
        const int pieces = Pick(4) == 0 ? 10 + Pick(25) : Pick(5);
        for (int p = 0; p < pieces; ++p) literal += kPieces[Pick(static_cast<int>(std::size(kPieces)))];
        text += "\"" + literal + "\"";
        break;
      }
      case 2: text += std::string(1, "ABCIJabi"[Pick(8)]); break;
      case 3: text += Pick(2) ? ";" : " ; "; break;
      case 4: text += ","; break;
      case 5: text += Pick(2) ? ";" : ","; break;
      default: text += Pick(8) == 0 ? (Pick(2) ? "chr 65" : "A+1") : std::string(1, "ABCab"[Pick(5)]) + ";"; break;
      }
    }
    if (Pick(3) == 0) text += Pick(2) ? ";" : ",";
    switch (Pick(4)) {
    case 0: return text + ":";
    case 1: return text + "'x";
    default: return text;
    }
  }

  Choices& choices_;
  bool orderly_ = false;
  int main_ = 0; // the lines of the main part, 1 to main_
};

} // namespace vz::testing
