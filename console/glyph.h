// The glyph that shows a stored character: printable ASCII in its full-width
// form, with the few exceptions of the console's character set; everything else
// as itself.
#pragma once

namespace vz {

char16_t MapGlyph(char16_t ch);

} // namespace vz
