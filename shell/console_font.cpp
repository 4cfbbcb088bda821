/*
 * Picks a font family by ever looser tests over the installed ones, then builds the font and
 * measures its cell. The metrics are taken last because they describe the font as it stands at
 * that moment: a size or kerning set afterwards would not reach them.
 */
#include "shell/console_font.h"

#include <array>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QList>
#include <QStringList>

namespace vz::shell {

namespace {

// One of the four writing systems is enough, so a Korean-only family passes too.
bool WritesCjk(const QString& family) {
  for (const auto system : QFontDatabase::writingSystems(family)) {
    if (system == QFontDatabase::Japanese || system == QFontDatabase::SimplifiedChinese ||
        system == QFontDatabase::TraditionalChinese || system == QFontDatabase::Korean) {
      return true;
    }
  }
  return false;
}

} // namespace

QString ChooseConsoleFamily() {
  const QStringList installed = QFontDatabase::families();
  constexpr std::array preferred{u"ＭＳ ゴシック", u"MS Gothic", u"IPAGothic", u"IPAゴシック"};
  for (const char16_t* name : preferred) {
    const QString family = QString::fromUtf16(name);
    if (installed.contains(family, Qt::CaseInsensitive)) return family;
  }
  for (const QString& family : installed) {
    if (QFontDatabase::isFixedPitch(family) && WritesCjk(family)) return family;
  }
  // Fixed-pitch CJK families often do not report themselves as fixed pitch;
  // a family named as a monospace CJK face is the next best thing.
  for (const QString& family : installed) {
    // The name is the only sign of fixed pitch left here, so the writing system is still checked:
    // a Latin "Mono" family must not pass.
    if (WritesCjk(family) && family.contains(u"Mono", Qt::CaseInsensitive)) return family;
  }
  return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

ConsoleFont LoadConsoleFont() {
  ConsoleFont result;
  result.font = QFont(ChooseConsoleFamily());
  result.font.setPixelSize(kConsoleFontPixelSize);
  result.font.setStyleHint(QFont::TypeWriter);
  result.font.setKerning(false);
  const QFontMetrics metrics(result.font);
  result.cellWidth = metrics.maxWidth();
  result.cellHeight = metrics.height();
  result.ascent = metrics.ascent();
  return result;
}

} // namespace vz::shell
