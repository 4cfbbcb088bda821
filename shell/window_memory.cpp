/*
 * Stores a window's placement and a list of recent files through one QSettings object in INI
 * format. Loading checks types and ranges, while saving writes what it is given and syncs at once.
 * Noting a file starts from the checked list, so entries that reading rejects vanish with the next
 * write.
 */
#include "shell/window_memory.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

namespace vz::shell {

namespace {

constexpr char kPosition[] = "window/position";
constexpr char kClient[] = "window/client";
constexpr char kZoom[] = "window/zoom";
constexpr char kRecent[] = "files/recent";

bool ValidSize(const QSize& size) {
  return size.width() > 0 && size.height() > 0 && size.width() <= WindowMemory::kMaxSide &&
         size.height() <= WindowMemory::kMaxSide;
}

} // namespace

WindowMemory::WindowMemory()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("voroveZE"),
                                            QStringLiteral("window"))) {}

WindowMemory::WindowMemory(const QString& file) : settings_(std::make_unique<QSettings>(file, QSettings::IniFormat)) {}

std::optional<WindowMemory::Placement> WindowMemory::LoadPlacement() const {
  const QVariant position = settings_->value(kPosition);
  const QVariant client = settings_->value(kClient);
  bool zoomRead = false;
  const int zoom = settings_->value(kZoom).toInt(&zoomRead);
  // A missing key or a value of another type must stop here: toPoint() would turn it into (0, 0),
  // which passes the range check below.
  if (position.typeId() != QMetaType::QPoint || client.typeId() != QMetaType::QSize || !zoomRead) return std::nullopt;
  Placement placement{position.toPoint(), client.toSize(), zoom};
  const QPoint corner = placement.position;
  // Corners may be negative, hence the absolute values. One value out of range discards all three.
  if (!ValidSize(placement.client) || zoom < 1 || zoom > kMaxZoom || std::abs(corner.x()) > kMaxSide ||
      std::abs(corner.y()) > kMaxSide) {
    return std::nullopt;
  }
  return placement;
}

void WindowMemory::SavePlacement(const Placement& placement) {
  settings_->setValue(kPosition, placement.position);
  settings_->setValue(kClient, placement.client);
  settings_->setValue(kZoom, placement.zoom);
  settings_->sync();
}

QStringList WindowMemory::RecentFiles() const {
  QStringList files;
  for (const QString& path : settings_->value(kRecent).toStringList()) {
    // Counts accepted entries only, so relative or repeated paths use up no place.
    if (files.size() >= kMaxRecentFiles) break;
    if (QDir::isAbsolutePath(path) && !files.contains(path)) files << path;
  }
  return files;
}

void WindowMemory::NoteFile(const QString& path) {
  if (path.isEmpty()) return;
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QStringList files = RecentFiles();
  // Removing first moves a known file to the front instead of listing it twice.
  files.removeAll(absolute);
  files.prepend(absolute);
  while (files.size() > kMaxRecentFiles) files.removeLast();
  settings_->setValue(kRecent, files);
  settings_->sync();
}

} // namespace vz::shell
