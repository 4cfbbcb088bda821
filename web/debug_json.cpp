/*
 * Builds the debugger's state as JSON text in one pass, appending to a single string. DebugJson
 * opens the object and writes the members present in every state, then, given a snapshot, the
 * paused ones, with helpers for lines and variables. JsonWriter puts in the commas and escapes but
 * doesn't check nesting, so callers must pair each Open with a matching Close and follow each Key
 * with exactly one value.
 */
#include "web/debug_json.h"

#include <array>
#include <string_view>

#include "control/debug_texts.h"
#include "interp/format.h"

namespace vz::web {

namespace {

// Widens char by char, so it is right for ASCII only.
std::u16string Units(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

// A JSON object or array written member by member, commas between them.
class JsonWriter {
public:
  explicit JsonWriter(std::u16string& out) : out_(out) {}

  void Open(char16_t bracket) {
    Separate();
    out_ += bracket;
    first_ = true;
  }
  void Close(char16_t bracket) {
    out_ += bracket;
    // The container just closed is itself an element of its parent, so what follows it needs a
    // comma. That is why one flag is enough at any depth: in [[1],2] the inner Close leaves it
    // false and 2 gets its comma.
    first_ = false;
  }
  void Key(std::string_view key) {
    Separate();
    Quoted(Units(key));
    out_ += u':';
    first_ = true; // the value follows without a comma
  }
  void String(std::u16string_view text) {
    Separate();
    Quoted(text);
  }
  void Value(long long value) {
    Separate();
    out_ += DecimalText(static_cast<long>(value));
  }
  void Bool(bool value) {
    Separate();
    out_ += value ? u"true" : u"false";
  }

private:
  void Separate() {
    if (!first_) out_ += u',';
    first_ = false;
  }
  // Control characters as \u00XX, quotes and backslashes escaped; the rest,
  // unpaired surrogates too, as they stand (the page parses a UTF-16 string).
  void Quoted(std::u16string_view text) {
    out_ += u'"';
    for (const char16_t unit : text) {
      switch (unit) {
      case u'"': out_ += u"\\\""; break;
      case u'\\': out_ += u"\\\\"; break;
      case u'\n': out_ += u"\\n"; break;
      case u'\r': out_ += u"\\r"; break;
      case u'\t': out_ += u"\\t"; break;
      default:
        if (unit < 0x20) {
          constexpr std::string_view kHex = "0123456789abcdef";
          out_ += u"\\u00";
          out_ += kHex[unit >> 4];
          out_ += kHex[unit & 0xF];
        } else {
          out_ += unit;
        }
      }
    }
    out_ += u'"';
  }

  std::u16string& out_;
  bool first_ = true;
};

void WriteLines(JsonWriter& json, const DebugSnapshot& shot) {
  json.Key("lines");
  json.Open(u'[');
  for (int i = 0; i < static_cast<int>(shot.lines.size()); ++i) {
    const DebugLine& line = shot.lines[static_cast<std::size_t>(i)];
    // If currentLine matches no index, no line is marked and no statement is written.
    const bool current = i == shot.currentLine;
    json.Open(u'{');
    json.Key("number");
    json.Value(line.number);
    json.Key("text");
    // The statement columns written below refer to the snapshot's lineText, so the current line
    // takes its text from there.
    json.String(current ? shot.lineText : line.text);
    json.Key("breakpoint");
    json.Bool(line.breakpoint);
    json.Key("hits");
    json.Value(line.hits);
    json.Key("current");
    json.Bool(current);
    if (current) {
      json.Key("statement");
      json.Open(u'[');
      json.Value(static_cast<long long>(shot.statementBegin));
      json.Value(static_cast<long long>(shot.statementEnd));
      json.Close(u']');
    }
    json.Close(u'}');
  }
  json.Close(u']');
}

void WriteVariables(JsonWriter& json, std::string_view key, char first,
                    const std::array<std::int16_t, kVariableCount>& values,
                    const std::array<bool, kVariableCount>& changed) {
  json.Key(key);
  json.Open(u'[');
  for (std::size_t i = 0; i < values.size(); ++i) {
    json.Open(u'{');
    json.Key("name");
    // Names run on from first: with 'a', index 2 gives c.
    json.String(std::u16string(1, static_cast<char16_t>(first + static_cast<int>(i))));
    json.Key("value");
    json.Value(values[i]);
    json.Key("changed");
    json.Bool(changed[i]);
    json.Close(u'}');
  }
  json.Close(u']');
}

} // namespace

std::u16string DebugJson(bool open, bool atConsolePrompt, const std::optional<DebugSnapshot>& shot) {
  std::u16string out;
  JsonWriter json(out);
  json.Open(u'{');
  json.Key("open");
  json.Bool(open);
  json.Key("paused");
  json.Bool(shot.has_value());
  json.Key("state");
  // The heading gets a line number only while paused; nullopt stands for not paused.
  json.String(DebugHeading(shot ? std::optional(shot->line) : std::nullopt, atConsolePrompt));
  // Without a snapshot the object ends after state, so a reader must check paused before using the
  // members below.
  if (shot) {
    json.Key("line");
    json.Value(shot->line);
    WriteLines(json, *shot);
    WriteVariables(json, "globals", 'A', shot->globals, shot->globalChanged);
    WriteVariables(json, "locals", 'a', shot->locals, shot->localChanged);
    json.Key("stack");
    json.Open(u'[');
    for (const DebugFrame& frame : shot->stack) json.String(DebugFrameText(frame));
    json.Close(u']');
    json.Key("arrayFirst");
    json.Value(shot->arrayFirst);
    json.Key("arrayLength");
    json.Value(shot->arrayLength);
    json.Key("array");
    json.Open(u'[');
    for (const std::int16_t value : shot->array) json.Value(value);
    json.Close(u']');
  }
  json.Close(u'}');
  return out;
}

} // namespace vz::web
