// Formatted output without a screen: the conversions, and text longer than the
// formatting buffer arriving whole and in order.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "interp/errors.h"
#include "interp/format.h"

namespace vz {
namespace {

class Collected final : public OutputStream {
public:
  explicit Collected(int failAt = -1) : failAt_(failAt) {}
  bool Write(std::u16string_view units) override {
    const bool ok = writes_++ != failAt_;
    if (ok) text += units;
    return ok;
  }
  std::u16string text;
  int Writes() const { return writes_; }

private:
  int failAt_;
  int writes_ = 0;
};

TEST(FormatTest, Conversions) {
  struct Case {
    std::u16string_view format;
    std::initializer_list<FormatArg> args;
    std::u16string_view expected;
  };
  const Case cases[] = {
      {u"%d and %d", {-32768, 7}, u"-32768 and 7"},
      {u"%x", {255}, u"ff"},
      {u"%d|%x|%d", {0, 0, 65535}, u"0|0|65535"},
      // The widest numbers: every digit and the sign fit.
      {u"%d", {LONG_MIN}, u"-9223372036854775808"},
      {u"%x %x", {LONG_MIN, LONG_MAX}, u"-8000000000000000 7fffffffffffffff"},
      {u"[%s]", {u"text"}, u"[text]"},
      {u"%c%c", {u'o', u'k'}, u"ok"},
      {u"100%%", {}, u"100%"},
      {u"%d %s.", {}, u"0 ."}, // missing arguments: 0 and empty text
      {u"%q%", {}, u"%q%"},    // unknown conversion and a lone % at the end
      {MessageOf(Error::LineNotFound), {90, 10}, u"Line Number 90 not Found in 10\a\r\n"},
  };
  for (const Case& c : cases) {
    Collected out;
    EXPECT_TRUE(FormatTo(out, c.format, c.args));
    EXPECT_EQ(out.text, c.expected) << std::string(c.format.begin(), c.format.end());
  }
}

// A number written from the start of a buffer counts its digits first: every
// count of digits, each side of every power of ten and of 32 bits (where the
// digits are divided out another way), both signs, and every 16-bit value.
TEST(FormatTest, DecimalWrittenInPlaceIsWhatPercentDWrites) {
  std::vector<long> values = {0, LONG_MIN, LONG_MAX, LONG_MIN + 1, 0xFFFFFFFFL, 0x100000000L, 0x100000063L};
  for (long value = -32768; value <= 32767; ++value) values.push_back(value);
  for (long power = 1; power <= LONG_MAX / 10; power *= 10) {
    for (const long near : {power - 1, power, power + 1, 2 * power, 9 * power + (power - 1)}) {
      values.push_back(near);
      values.push_back(-near);
    }
  }
  for (const long value : values) {
    std::array<char16_t, kNumberUnits> units;
    units.fill(u'#');
    const std::size_t count = FormatDecimalAt(value, units);
    const std::string expected = std::to_string(value);
    ASSERT_EQ(std::u16string(units.data(), count), std::u16string(expected.begin(), expected.end())) << value;
    for (std::size_t k = count; k < units.size(); ++k) ASSERT_EQ(units[k], u'#') << value << ": unit " << k;
  }
}

TEST(FormatTest, LongTextArrivesWholeAndAFailedWriteIsReported) {
  std::u16string longText(1000, u'x');
  for (std::size_t i = 0; i < longText.size(); i += 7) longText[i] = static_cast<char16_t>(u'a' + i % 26);
  Collected out;
  EXPECT_TRUE(FormatTo(out, u"<%s>", {std::u16string_view(longText)}));
  EXPECT_EQ(out.text, u"<" + longText + u">");
  EXPECT_GT(out.Writes(), 1);

  Collected failing(0); // the first piece is not written
  EXPECT_FALSE(FormatTo(failing, u"<%s>", {std::u16string_view(longText)}));
  EXPECT_GT(failing.Writes(), 1); // the rest is still attempted
}

} // namespace
} // namespace vz
