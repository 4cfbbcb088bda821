// Source line -> token line: the only producer of token bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace vz {

// Tokenizes `source` (up to its first 0, CR, LF or cancel unit) into `tokenLine`,
// ending it with an alignment pad where needed and the end mark. Returns false,
// with `tokenLine` holding no usable line, when the source is rejected: a unit
// the language has no use for, a word that is no keyword, a decimal constant
// above 32767, a string without its closing quote, or a line too long for the
// buffer. The tokenizer knows nothing of the interpreter: whoever owns the buffer
// decides what replacing its content means (a new direct-line generation, say).
bool TokenizeLine(std::u16string_view source, std::span<std::uint8_t> tokenLine);

} // namespace vz
