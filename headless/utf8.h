// The UTF-8 conversions of platform/utf8.h under the headless face's names, for
// code written against them; new code includes platform/utf8.h.
#pragma once

#include "platform/utf8.h"

namespace vz::headless {

using vz::AppendUtf8;
using vz::DecodeUtf8;
using vz::DecodeUtf8Name;
using vz::EncodeUtf8;
using vz::kReplacement;
using vz::Utf16Encoder;
using vz::Utf8Decoder;

} // namespace vz::headless
