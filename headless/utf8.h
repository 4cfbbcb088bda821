// The headless face's UTF-8 <-> UTF-16 conversions: those of the core, by their
// headless names.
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
