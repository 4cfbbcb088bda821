#include "terminal/input_decoder.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "control/paste_lines.h"
#include "platform/utf8.h"

namespace vz::terminal {

namespace {

constexpr std::string_view kPasteEnd = "\x1b[201~";
// A sequence longer than this is garbage: it is dropped rather than waited for.
constexpr std::size_t kLongestSequence = 256;
// The most bytes of one paste that are kept; the rest of a larger paste is
// dropped rather than held in memory. A paste cut here still decodes to more
// units than a paste may hold (no character takes more than four bytes), so
// the face refuses it whole.
constexpr std::size_t kLongestPaste = 4 * kPasteLimit + 4;

void AppendUnits(char32_t cp, std::u16string& text) {
  if (cp >= 0x10000 && cp <= 0x10FFFF) {
    const char32_t v = cp - 0x10000;
    text.push_back(static_cast<char16_t>(0xD800 + (v >> 10)));
    text.push_back(static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
  } else if (cp < 0x10000 && !(cp >= 0xD800 && cp <= 0xDFFF)) {
    text.push_back(static_cast<char16_t>(cp));
  } else {
    text.push_back(kReplacement);
  }
}

InputEvent KeyEvent(int virtualKey, std::u16string text = {}) {
  InputEvent event;
  event.virtualKey = virtualKey;
  event.text = std::move(text);
  return event;
}

// A key whose text is one character.
InputEvent CharacterKey(char32_t cp) {
  InputEvent event = KeyEvent(VirtualKeyOfCharacter(cp));
  AppendUnits(cp, event.text);
  return event;
}

// The key of a C0 control byte (or DEL), as the window types the key that
// sends it: Enter, Tab and Backspace as themselves, Ctrl with a letter its code.
InputEvent ControlKey(std::uint8_t byte) {
  switch (byte) {
  case 0x0D:
  case 0x0A: return KeyEvent(vk::kReturn, u"\r"); // Ctrl+J is Enter too
  case 0x09: return KeyEvent(vk::kTab, u"\t");
  case 0x08:
  case 0x7F: return KeyEvent(vk::kBack, u"\b");
  case 0x1B: return KeyEvent(vk::kEscape, u"\x1b");
  default: break;
  }
  InputEvent event;
  event.control = true;
  if (byte == 0) {
    event.virtualKey = vk::kSpace; // Ctrl+Space types nothing
  } else if (byte <= 26) {
    event.virtualKey = 'A' + byte - 1;
    event.text.push_back(static_cast<char16_t>(byte));
  } else {
    // Ctrl with \ ] ^ _ : keys of their own, typing nothing.
    static constexpr std::array<int, 4> kKeys = {220, 221, '6', 189};
    event.virtualKey = kKeys[static_cast<std::size_t>(byte - 0x1C)];
  }
  return event;
}

// The length of the UTF-8 sequence a lead byte starts; 0 for a byte that
// cannot start one.
std::size_t SequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// One character at the start of s: the bytes it takes (0: more are needed).
std::size_t DecodeCharacter(std::string_view s, char32_t& cp) {
  const auto lead = static_cast<std::uint8_t>(s[0]);
  const std::size_t length = SequenceLength(lead);
  if (length == 0) {
    cp = kReplacement;
    return 1;
  }
  if (length == 1) {
    cp = lead;
    return 1;
  }
  static constexpr std::array<std::uint8_t, 5> kLeadMask = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t value = lead & kLeadMask[length];
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= s.size()) return 0;
    const auto next = static_cast<std::uint8_t>(s[i]);
    if ((next & 0xC0) != 0x80) {
      cp = kReplacement; // a cut sequence: the next byte starts afresh
      return i;
    }
    value = value << 6 | (next & 0x3F);
  }
  // Overlong forms of three and four bytes, surrogates and values past U+10FFFF.
  if ((length == 3 && value < 0x800) || (length == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
      (value >= 0xD800 && value <= 0xDFFF)) {
    value = kReplacement;
  }
  cp = value;
  return length;
}

// A non-escape byte sequence at the start of s as a key event.
std::size_t DecodePlain(std::string_view s, std::vector<InputEvent>& out) {
  const auto byte = static_cast<std::uint8_t>(s[0]);
  if (byte < 0x20 || byte == 0x7F) {
    out.push_back(ControlKey(byte));
    return 1;
  }
  char32_t cp = 0;
  const std::size_t taken = DecodeCharacter(s, cp);
  if (taken > 0) out.push_back(CharacterKey(cp));
  return taken;
}

// The numbers of a CSI parameter string: fields split by ';', each into parts
// split by ':'; an empty part is -1 (its default).
using Fields = std::vector<std::vector<int>>;
Fields ParseFields(std::string_view params) {
  Fields fields(1);
  int value = -1;
  for (const char c : params) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      if (value > 0x10FFFF) value = 0x10FFFF;
    } else if (c == ':' || c == ';') {
      fields.back().push_back(value);
      value = -1;
      if (c == ';') fields.emplace_back();
    }
  }
  fields.back().push_back(value);
  return fields;
}

int Part(const Fields& fields, std::size_t field, std::size_t part, int fallback) {
  if (field >= fields.size() || part >= fields[field].size() || fields[field][part] < 0) return fallback;
  return fields[field][part];
}

// Modifiers and event type of a report: field 1 is 1 + the modifier bits
// (shift 1, alt 2, ctrl 4), then the event (1 press, 2 repeat, 3 release).
void ApplyModifiers(const Fields& fields, InputEvent& event) {
  const int bits = Part(fields, 1, 0, 1) - 1;
  event.alt = (bits & 2) != 0;
  event.control = (bits & 4) != 0;
  const int kind = Part(fields, 1, 1, 1);
  if (kind == 3) event.type = InputEvent::Type::Release;
  event.repeat = kind == 2;
}

// The keys of CSI n ~.
int TildeKey(int n) {
  switch (n) {
  case 1:
  case 7: return vk::kHome;
  case 4:
  case 8: return vk::kEnd;
  case 2: return vk::kInsert;
  case 3: return vk::kDelete;
  case 5: return vk::kPrior;
  case 6: return vk::kNext;
  case 11:
  case 12:
  case 13:
  case 14:
  case 15: return vk::kF1 + n - 11;
  case 17:
  case 18:
  case 19:
  case 20:
  case 21: return vk::kF1 + 5 + n - 17;
  case 23:
  case 24: return vk::kF1 + 10 + n - 23;
  case 29: return vk::kApps;
  default: return 0;
  }
}

// The keys of CSI ... letter and SS3 letter.
int LetterKey(char final) {
  switch (final) {
  case 'A': return vk::kUp;
  case 'B': return vk::kDown;
  case 'C': return vk::kRight;
  case 'D': return vk::kLeft;
  case 'H': return vk::kHome;
  case 'F': return vk::kEnd;
  case 'P': return vk::kF1;
  case 'Q': return vk::kF1 + 1;
  case 'R': return vk::kF1 + 2;
  case 'S': return vk::kF1 + 3;
  default: return 0;
  }
}

// A key of the protocol's private code range: its virtual key and its text.
struct FunctionalKey {
  int code;
  int virtualKey;
  char16_t text;
};
constexpr FunctionalKey kFunctionalKeys[] = {
    {9, vk::kTab, u'\t'},     {13, vk::kReturn, u'\r'}, {27, vk::kEscape, 0x1B},  {127, vk::kBack, u'\b'},
    {57358, vk::kCapital, 0}, {57359, vk::kScroll, 0},  {57360, vk::kNumLock, 0}, {57361, vk::kSnapshot, 0},
    {57362, vk::kPause, 0},   {57363, vk::kApps, 0},    {57409, 110, u'.'},       {57410, 111, u'/'},
    {57411, 106, u'*'},       {57412, 109, u'-'},       {57413, 107, u'+'},       {57414, vk::kReturn, u'\r'},
    {57415, 187, u'='},       {57417, vk::kLeft, 0},    {57418, vk::kRight, 0},   {57419, vk::kUp, 0},
    {57420, vk::kDown, 0},    {57421, vk::kPrior, 0},   {57422, vk::kNext, 0},    {57423, vk::kHome, 0},
    {57424, vk::kEnd, 0},     {57425, vk::kInsert, 0},  {57426, vk::kDelete, 0},  {57441, vk::kShift, 0},
    {57442, vk::kControl, 0}, {57443, vk::kMenu, 0},    {57444, 91, 0},           {57447, vk::kShift, 0},
    {57448, vk::kControl, 0}, {57449, vk::kMenu, 0},    {57450, 92, 0},
};

// CSI code[:shifted[:base]] ; modifiers[:event] ; text u
InputEvent ProtocolKey(const Fields& fields) {
  InputEvent event;
  ApplyModifiers(fields, event);
  const bool release = event.type == InputEvent::Type::Release;
  const int code = Part(fields, 0, 0, 0);
  for (const FunctionalKey& key : kFunctionalKeys) {
    if (key.code != code) continue;
    event.virtualKey = key.virtualKey;
    // With Ctrl a key types nothing, except Enter, which is Enter with Ctrl too (as in the window).
    if (!release && key.text != 0 && (!event.control || key.virtualKey == vk::kReturn)) event.text.push_back(key.text);
    return event;
  }
  if (code >= 57399 && code <= 57408) { // the keypad's digits
    event.virtualKey = vk::kNumpad0 + code - 57399;
    if (!release) event.text.push_back(static_cast<char16_t>(u'0' + code - 57399));
    return event;
  }
  if (code >= 57376 && code <= 57398) { // F13 and above
    event.virtualKey = vk::kF1 + 12 + code - 57376;
    return event;
  }
  if (code < 0x20 || (code >= 0xE000 && code <= 0xF8FF)) return event; // nothing the console knows
  event.virtualKey = VirtualKeyOfCharacter(static_cast<char32_t>(code));
  if (release) return event;
  if (fields.size() > 2) {
    // The text a key types; control characters in it (a line feed would split
    // the line it lands in) type nothing.
    for (const int cp : fields[2]) {
      if (cp >= 0x20 && !(cp >= 0x7F && cp < 0xA0)) AppendUnits(static_cast<char32_t>(cp), event.text);
    }
  } else if (event.control) {
    if (code >= 'a' && code <= 'z') {
      event.text.push_back(code == 'j' ? u'\r' : static_cast<char16_t>(code - 'a' + 1));
    }
  } else {
    const bool shift = ((Part(fields, 1, 0, 1) - 1) & 1) != 0;
    char32_t typed = static_cast<char32_t>(code);
    if (shift) {
      const int shifted = Part(fields, 0, 1, -1);
      if (shifted > 0) {
        typed = static_cast<char32_t>(shifted);
      } else if (typed >= 'a' && typed <= 'z') {
        typed -= 32;
      }
    }
    AppendUnits(typed, event.text);
  }
  return event;
}

} // namespace

int VirtualKeyOfCharacter(char32_t ch) {
  if (ch >= 'a' && ch <= 'z') return static_cast<int>(ch - 32);
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ') return static_cast<int>(ch);
  // Shifted symbols give the code of the key carrying them.
  static constexpr std::string_view kShiftedDigits = ")!@#$%^&*(";
  if (const auto at = kShiftedDigits.find(static_cast<char>(ch)); ch < 0x80 && at != std::string_view::npos) {
    return '0' + static_cast<int>(at);
  }
  struct SymbolKey {
    char a, b;
    int key;
  };
  static constexpr SymbolKey kSymbols[] = {{';', ':', 186},  {'=', '+', 187}, {',', '<', 188}, {'-', '_', 189},
                                           {'.', '>', 190},  {'/', '?', 191}, {'`', '~', 192}, {'[', '{', 219},
                                           {'\\', '|', 220}, {']', '}', 221}, {'\'', '"', 222}};
  for (const SymbolKey& symbol : kSymbols) {
    if (ch == static_cast<char32_t>(symbol.a) || ch == static_cast<char32_t>(symbol.b)) return symbol.key;
  }
  return 0;
}

void InputDecoder::Feed(std::span<const std::uint8_t> bytes, std::vector<InputEvent>& out) {
  pending_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::size_t done = 0;
  while (done < pending_.size()) {
    const std::string_view rest = std::string_view(pending_).substr(done);
    const std::size_t taken = inPaste_ ? TakePaste(rest, out) : DecodeOne(rest, out);
    if (taken == 0) break;
    done += taken;
  }
  pending_.erase(0, done);
}

std::size_t InputDecoder::DecodeOne(std::string_view s, std::vector<InputEvent>& out) {
  if (s[0] == '\x1b') return DecodeEscape(s, out);
  return DecodePlain(s, out);
}

std::size_t InputDecoder::DecodeEscape(std::string_view s, std::vector<InputEvent>& out) {
  if (s.size() < 2) return 0;
  const char next = s[1];
  if (next == '[') return DecodeCsi(s, out);
  if (next == 'O') {
    if (s.size() < 3) return 0;
    const char final = s[2];
    if (final == 'M') {
      out.push_back(KeyEvent(vk::kReturn, u"\r")); // the keypad's Enter
    } else if (const int key = LetterKey(final)) {
      out.push_back(KeyEvent(key));
    }
    return 3;
  }
  if (next == '\x1b') {
    out.push_back(ControlKey(0x1B)); // Esc, then whatever the second ESC begins
    return 1;
  }
  // Alt with a key: the key as it types without Alt, as the window takes it.
  const std::size_t taken = DecodePlain(s.substr(1), out);
  if (taken == 0) return 0;
  out.back().alt = true;
  return 1 + taken;
}

std::size_t InputDecoder::DecodeCsi(std::string_view s, std::vector<InputEvent>& out) {
  std::size_t i = 2;
  while (i < s.size() && s[i] >= 0x30 && s[i] <= 0x3F) ++i;
  const std::size_t paramsEnd = i;
  while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
  if (i >= s.size()) {
    if (s.size() > kLongestSequence) return s.size();
    return 0;
  }
  const char final = s[i];
  const std::size_t taken = i + 1;
  if (final < 0x40 || final > 0x7E) return i; // broken off: drop what came so far
  std::string_view params = s.substr(2, paramsEnd - 2);
  const bool query = !params.empty() && (params[0] == '?' || params[0] == '>' || params[0] == '<' || params[0] == '=');
  const char prefix = query ? params[0] : 0;
  if (query) params.remove_prefix(1);
  const Fields fields = ParseFields(params);

  if (prefix == '?' && final == 'u') {
    InputEvent event;
    event.type = InputEvent::Type::KeyboardProtocol;
    event.flags = Part(fields, 0, 0, 0);
    out.push_back(event);
    return taken;
  }
  if (prefix == '?' && final == 'c') {
    InputEvent event;
    event.type = InputEvent::Type::DeviceAttributes;
    for (std::size_t field = 1; field < fields.size(); ++field) event.sixel |= Part(fields, field, 0, 0) == 4;
    out.push_back(event);
    return taken;
  }
  if (prefix != 0) return taken;                    // other answers are not keys
  if (final == 't' && Part(fields, 0, 0, 0) == 6) { // CSI 6 ; height ; width t
    InputEvent event;
    event.type = InputEvent::Type::CellSize;
    event.cellHeight = Part(fields, 1, 0, 0);
    event.cellWidth = Part(fields, 2, 0, 0);
    out.push_back(event);
    return taken;
  }
  if (final == 'O' && params.empty()) {
    InputEvent event;
    event.type = InputEvent::Type::FocusOut;
    out.push_back(event);
    return taken;
  }
  if (final == '~') {
    const int n = Part(fields, 0, 0, 0);
    if (n == 200) {
      inPaste_ = true;
      paste_.clear();
      return taken;
    }
    if (n == 27 && fields.size() >= 3) { // modifyOtherKeys: CSI 27 ; modifiers ; code ~
      out.push_back(ProtocolKey(Fields{fields[2], fields[1]}));
      return taken;
    }
    if (const int key = TildeKey(n)) {
      InputEvent event = KeyEvent(key);
      ApplyModifiers(fields, event);
      event.shift = ((Part(fields, 1, 0, 1) - 1) & 1) != 0;
      out.push_back(event);
    }
    return taken;
  }
  if (final == 'u') {
    out.push_back(ProtocolKey(fields));
    return taken;
  }
  if (final == 'Z') { // Shift+Tab
    out.push_back(KeyEvent(vk::kTab, u"\t"));
    return taken;
  }
  // A cursor position report (CSI row;column R) is no F3: F3 with modifiers
  // is CSI 1;m R.
  if (final == 'R' && Part(fields, 0, 0, 1) != 1) return taken;
  if (const int key = LetterKey(final)) {
    InputEvent event = KeyEvent(key);
    ApplyModifiers(fields, event);
    out.push_back(event);
  }
  return taken;
}

std::size_t InputDecoder::TakePaste(std::string_view s, std::vector<InputEvent>& out) {
  const std::size_t end = s.find(kPasteEnd);
  if (end != std::string::npos) {
    KeepOfPaste(s.substr(0, end));
    FinishPaste(out);
    return end + kPasteEnd.size();
  }
  // Keep an end that may be the start of the closing sequence.
  std::size_t keep = 0;
  for (std::size_t n = std::min(s.size(), kPasteEnd.size() - 1); n > 0; --n) {
    if (s.substr(s.size() - n) == kPasteEnd.substr(0, n)) {
      keep = n;
      break;
    }
  }
  const std::size_t taken = s.size() - keep;
  KeepOfPaste(s.substr(0, taken));
  return taken;
}

void InputDecoder::KeepOfPaste(std::string_view bytes) {
  paste_.append(bytes.substr(0, kLongestPaste - std::min(kLongestPaste, paste_.size())));
}

void InputDecoder::FinishPaste(std::vector<InputEvent>& out) {
  InputEvent event;
  event.type = InputEvent::Type::Paste;
  event.text = DecodeUtf8(paste_);
  out.push_back(std::move(event));
  paste_.clear();
  inPaste_ = false;
}

void InputDecoder::EndPaste(std::vector<InputEvent>& out) {
  if (!inPaste_) return;
  // The bytes kept back as a possible start of the end marker belong to it.
  KeepOfPaste(pending_);
  pending_.clear();
  FinishPaste(out);
}

void InputDecoder::Timeout(std::vector<InputEvent>& out) {
  if (inPaste_) return;
  if (pending_ == "\x1b") out.push_back(ControlKey(0x1B));
  pending_.clear();
}

} // namespace vz::terminal
