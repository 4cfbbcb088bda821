/*
 * Feeds raw terminal bytes to an InputDecoder and compares the events it appends to a vector with
 * expected ones built by small helpers. The two tables of cases go through Decode, which gives
 * each case a new decoder. The later tests call one decoder several times, because they check what
 * it holds between calls: a cut sequence, a lone Esc or an open paste. When no more bytes come,
 * the caller settles the first two with Timeout and a paste with EndPaste.
 */
#include "terminal/input_decoder.h"

#include "control/paste_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vz::terminal {
namespace {

using Type = InputEvent::Type;

InputEvent Key(int virtualKey, std::u16string text = {}) {
  InputEvent event;
  event.virtualKey = virtualKey;
  event.text = std::move(text);
  return event;
}
// Sets both flags, so an event passed through it loses an earlier alt unless alt is given again.
InputEvent With(InputEvent event, bool control, bool alt = false) {
  event.control = control;
  event.alt = alt;
  return event;
}
// Used for a key that types nothing, F8. A shifted letter is expected as a plain Key whose text is
// the capital.
InputEvent Shifted(InputEvent event) {
  event.shift = true;
  return event;
}
// For events without text. A release carries only its key, while reports such as the cell size get
// their values filled in by the case.
InputEvent Of(Type type, int virtualKey = 0) {
  InputEvent event;
  event.type = type;
  event.virtualKey = virtualKey;
  return event;
}

// One Feed and no Timeout: an unfinished sequence at the end of the bytes would give no event
// here.
std::vector<InputEvent> Decode(std::string_view bytes) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed(bytes, events);
  return events;
}

// bytes is a std::string because one case holds a zero byte, which a plain C string would end at.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<InputEvent> expected;
};

TEST(TerminalInputDecoder, BytesBecomeTheWindowsKeys) {
  // The invalid byte and the letter after it are separate literals, since a hex escape takes in
  // every hex digit that follows and would read \xffa as one number.
  const Case cases[] = {
      {"letters give their upper-case code and type themselves", "aZ", {Key('A', u"a"), Key('Z', u"Z")}},
      {"shifted symbols give the key that carries them", "!\"_", {Key('1', u"!"), Key(222, u"\""), Key(189, u"_")}},
      {"CR and LF are Enter", "\r\n", {Key(13, u"\r"), Key(13, u"\r")}},
      {"DEL and BS are Backspace", "\x7f\x08", {Key(8, u"\b"), Key(8, u"\b")}},
      {"Ctrl with a letter types its code", "\x03\x04", {With(Key('C', u"\x03"), true), With(Key('D', u"\x04"), true)}},
      {"Ctrl+Space types nothing", std::string(1, '\0'), {With(Key(32), true)}},
      {"cursor keys, CSI and SS3", "\x1b[A\x1b[B\x1bOC\x1bOD", {Key(38), Key(40), Key(39), Key(37)}},
      {"Ctrl+Up is Up", "\x1b[1;5A", {With(Key(38), true)}},
      {"Home and End in their forms",
       "\x1b[H\x1b[F\x1b[1~\x1b[4~\x1bOH\x1b[7~\x1b[8~",
       {Key(36), Key(35), Key(36), Key(35), Key(36), Key(36), Key(35)}},
      {"Delete, Insert, Page keys", "\x1b[3~\x1b[2~\x1b[5~\x1b[6~", {Key(46), Key(45), Key(33), Key(34)}},
      {"F1, F4 and F10", "\x1bOP\x1bOS\x1b[21~", {Key(112), Key(115), Key(121)}},
      {"Shift and Ctrl with F8", "\x1b[19;2~\x1b[19;5~", {Shifted(Key(119)), With(Key(119), true)}},
      {"UTF-8 characters whole", "\xe3\x81\x82\xc3\xa9", {Key(0, u"\u3042"), Key(0, u"\u00e9")}},
      {"a character beyond the BMP as a surrogate pair", "\xf0\x9f\x98\x80", {Key(0, u"\U0001F600")}},
      {"invalid UTF-8 is the replacement character",
       "\xff"
       "a",
       {Key(0, u"\ufffd"), Key('A', u"a")}},
      {"Alt with a key types the key", "\x1bx", {With(Key('X', u"x"), false, true)}},
      {"Shift+Tab is Tab", "\x1b[Z", {Key(9, u"\t")}},
      {"a cursor position report is no key", "\x1b[12;40R", {}},
      {"the protocol's answer and the device attributes",
       "\x1b[?1u\x1b[?62;22c",
       {[] {
          InputEvent e = Of(Type::KeyboardProtocol);
          e.flags = 1;
          return e;
        }(),
        Of(Type::DeviceAttributes)}},
      {"a terminal that draws sixel images, and its cell size",
       "\x1b[?62;4;22c\x1b[6;20;10t",
       {[] {
          // The 4 among the parameters of ?62;4;22c is what sets sixel; the answer ?62;22c in the
          // case before leaves it unset.
          InputEvent e = Of(Type::DeviceAttributes);
          e.sixel = true;
          return e;
        }(),
        [] {
          // The reply gives the height before the width: 6;20;10 becomes cellHeight 20 and
          // cellWidth 10.
          InputEvent e = Of(Type::CellSize);
          e.cellWidth = 10;
          e.cellHeight = 20;
          return e;
        }()}},
      {"focus lost", "\x1b[O", {Of(Type::FocusOut)}},
      {"ESC ESC: the first is Esc", "\x1b\x1b[A", {Key(27, u"\x1b"), Key(38)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.expected) << c.name;
}

// The second parameter is one more than the modifier bits, with the kind of event after a colon: 5
// is 1 + 4, Ctrl; 1:2 is a repeat and 1:3 a release, both without modifiers. The third lists the
// text's code points, so 10:120:27 leaves only 120, the x.
TEST(TerminalInputDecoder, ProtocolReportsGivePressesRepeatsAndReleases) {
  InputEvent repeat = Key('A', u"a");
  repeat.repeat = true;
  const Case cases[] = {
      {"a letter pressed, with its text", "\x1b[97;1;97u", {Key('A', u"a")}},
      {"a letter repeated", "\x1b[97;1:2;97u", {repeat}},
      {"a letter released, without text", "\x1b[97;1:3u", {Of(Type::Release, 'A')}},
      {"shift with a letter types the shifted one", "\x1b[97:65;2u", {Key('A', u"A")}},
      {"Ctrl+C types the cancel code", "\x1b[99;5u", {With(Key('C', u"\x03"), true)}},
      {"Enter, Tab, Backspace, Esc",
       "\x1b[13u\x1b[9u\x1b[127u\x1b[27u",
       {Key(13, u"\r"), Key(9, u"\t"), Key(8, u"\b"), Key(27, u"\x1b")}},
      {"Pause", "\x1b[57362u", {Key(19)}},
      // A line feed typed into a line would split it when saved.
      {"a report whose text holds controls types the rest", "\x1b[106;1;10:120:27u", {Key('J', u"x")}},
      {"modifyOtherKeys: Ctrl+C, Shift+a",
       "\x1b[27;5;99~\x1b[27;2;97~",
       {With(Key('C', u"\x03"), true), Key('A', u"A")}},
      {"modifyOtherKeys: Ctrl+Enter and a line feed type no line feed",
       "\x1b[27;5;13~\x1b[27;1;10~",
       {With(Key(13, u"\r"), true), Key(0)}},
      {"a cursor key released", "\x1b[1;1:3D", {Of(Type::Release, 37)}},
      {"Delete released", "\x1b[3;1:3~", {Of(Type::Release, 46)}},
      {"left shift held", "\x1b[57441;2u", {With(Key(16), false)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.expected) << c.name;
}

// Each cut leaves bytes on both sides, and some fall inside an escape sequence or the three bytes
// of one character. Timeout must not be called between the two reads, as it would drop the part
// held back.
TEST(TerminalInputDecoder, SequencesCutBetweenReadsAreJoined) {
  const std::string bytes = "x\x1b[21~\xe3\x81\x82\x1b[1;5D\x1b[97;1:3u";
  const std::vector<InputEvent> whole = Decode(bytes);
  ASSERT_EQ(whole.size(), 5u);
  for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
    InputDecoder decoder;
    std::vector<InputEvent> events;
    decoder.Feed(std::string_view(bytes).substr(0, cut), events);
    decoder.Feed(std::string_view(bytes).substr(cut), events);
    EXPECT_EQ(events, whole) << "cut after " << cut;
  }
}

TEST(TerminalInputDecoder, ALoneEscIsEscOnlyWhenNothingFollows) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed("\x1b", events);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(decoder.Waiting());
  decoder.Timeout(events);
  EXPECT_EQ(events, std::vector<InputEvent>{Key(27, u"\x1b")});
  EXPECT_FALSE(decoder.Waiting());
  // An unfinished sequence is dropped, and the next bytes decode afresh.
  events.clear();
  // Were these bytes still held, the a fed next would be taken as the sequence's final letter and
  // no key would come.
  decoder.Feed("\x1b[1;5", events);
  decoder.Timeout(events);
  decoder.Feed("a", events);
  EXPECT_EQ(events, std::vector<InputEvent>{Key('A', u"a")});
}

TEST(TerminalInputDecoder, BracketedPasteIsOneEventWithItsText) {
  const std::string bytes = "a\x1b[200~10 print \"\xc3\xa9\"\r\n20 goto 10\x1b[A\x1b[201~b";
  // Runs from an empty first read to an empty second one, so the cuts also split both paste
  // markers and the two bytes of the accented letter.
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    InputDecoder decoder;
    std::vector<InputEvent> events;
    decoder.Feed(std::string_view(bytes).substr(0, cut), events);
    decoder.Feed(std::string_view(bytes).substr(cut), events);
    ASSERT_EQ(events.size(), 3u) << "cut after " << cut;
    EXPECT_EQ(events[0], Key('A', u"a"));
    EXPECT_EQ(events[1].type, Type::Paste);
    // Escape sequences inside the paste are text, not keys.
    EXPECT_EQ(events[1].text, u"10 print \"\u00e9\"\r\n20 goto 10\x1b[A") << "cut after " << cut;
    EXPECT_EQ(events[2], Key('B', u"b"));
  }
}

TEST(TerminalInputDecoder, AnEndlessPasteIsCutAndTheKeysAfterItStillCome) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed("\x1b[200~", events);
  const std::string block(1 << 16, 'x');
  for (int i = 0; i < 40; ++i) decoder.Feed(block, events); // 2.5 MiB
  // The end marker has to be recognised even after text has been dropped; otherwise the a would
  // vanish into the paste as well.
  decoder.Feed("\x1b[201~a", events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, Type::Paste);
  // Cut, but still longer than a paste may hold, so that the face refuses it.
  EXPECT_GT(events[0].text.size(), kPasteLimit);
  // 40 blocks of 65536 are 2621440 characters, so a text below 1048576 shows that the decoder
  // stops storing long before the input ends.
  EXPECT_LT(events[0].text.size(), std::size_t{1} << 20);
  EXPECT_EQ(events[1], Key('A', u"a"));
}

// A paste whose end marker never comes is ended by the face (after a silence):
// what came is the paste, a cut-off start of the marker included, and the keys
// after it are keys again.
TEST(TerminalInputDecoder, APasteWhoseEndNeverComesIsEndedOnRequest) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  // The last four bytes could begin the end marker, so the decoder can't yet tell whether they are
  // text. EndPaste settles it, and they join the text.
  decoder.Feed("\x1b[200~10 print 1\r\x1b[20", events);
  EXPECT_TRUE(decoder.InPaste());
  EXPECT_TRUE(events.empty());
  decoder.EndPaste(events);
  EXPECT_FALSE(decoder.InPaste());
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].type, Type::Paste);
  EXPECT_EQ(events[0].text, u"10 print 1\r\x1b[20");
  decoder.Feed("\x03", events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].text, u"\x03");
}

// The a could itself end a sequence, so getting it as a key shows that the decoder had given up on
// the 300 digits by then. Only the last event is compared; what the digits give is left open.
TEST(TerminalInputDecoder, GarbageNeverHangsTheDecoder) {
  InputDecoder decoder;
  std::vector<InputEvent> events;
  std::string bytes = "\x1b[";
  bytes.append(300, '1');
  decoder.Feed(bytes, events);
  decoder.Feed("a", events);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), Key('A', u"a"));
}

} // namespace
} // namespace vz::terminal
