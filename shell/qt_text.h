// Text between Qt's strings and the core's UTF-16 units: both are UTF-16, so
// nothing is converted, only copied.
#pragma once

#include <string>
#include <string_view>

#include <QString>

namespace vz::shell {

inline std::u16string ToU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace vz::shell
