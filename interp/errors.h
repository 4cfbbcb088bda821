// The language's errors and the messages that report them. Every message ends in
// "\a\r\n" (the console beeps and goes on on a new row) and names the line with
// %d; the missing line of LineNotFound comes first.
#pragma once

#include <string_view>

namespace vz {

enum class Error {
  Syntax,
  DivideByZero,
  ArraySubscript,
  LineNotFound,
  StackOverflow,
  StackUnderflow,
  NextWithoutFor,
  OutOfMemory,
  LoadError,
  CantContinue,
  SaveError,
  Parameter,
  InvalidLineNumber,
};

constexpr std::u16string_view MessageOf(Error error) {
  switch (error) {
  case Error::Syntax: return u"Syntax Error in %d\a\r\n";
  case Error::DivideByZero: return u"Divide by 0 in %d\a\r\n";
  case Error::ArraySubscript: return u"Out of Array Subscription in %d\a\r\n";
  case Error::LineNotFound: return u"Line Number %d not Found in %d\a\r\n";
  case Error::StackOverflow: return u"Stack Overflow in %d\a\r\n";
  case Error::StackUnderflow: return u"Stack Underflow in %d\a\r\n";
  case Error::NextWithoutFor: return u"Next without For in %d\a\r\n";
  case Error::OutOfMemory: return u"Out of memory in %d\a\r\n";
  case Error::LoadError: return u"File Not Found or Load Error in %d\a\r\n";
  case Error::CantContinue: return u"Can't Continue in %d\a\r\n";
  case Error::SaveError: return u"Save Error in %d\a\r\n";
  case Error::Parameter: return u"Parameter Error in %d\a\r\n";
  case Error::InvalidLineNumber: return u"Invalid Line Number 0\a\r\n";
  }
  return u"";
}

} // namespace vz
