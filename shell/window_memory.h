// What the window keeps between sessions in the user's settings: where it
// stood, the size of its console and the zoom as it was closed, and the
// program files loaded or saved last. Whatever the settings file holds, only
// values in range are taken; anything else counts as not kept.
#pragma once

#include <memory>
#include <optional>

#include <QPoint>
#include <QSettings>
#include <QSize>
#include <QString>
#include <QStringList>

namespace vz::shell {

class WindowMemory {
public:
  static constexpr int kMaxRecentFiles = 8;
  static constexpr int kMaxZoom = 16;
  static constexpr int kMaxSide = 16384; // pixels of a console side, at most

  struct Placement {
    QPoint position; // the window's frame, in desktop coordinates
    QSize client;    // the console's size, as in portrait
    int zoom = 1;    // the whole factor it was shown at
  };

  // The user's settings: voroveZE/window in the configuration folder.
  WindowMemory();
  // Settings kept in this file.
  explicit WindowMemory(const QString& file);

  std::optional<Placement> LoadPlacement() const;
  void SavePlacement(const Placement& placement);

  // The recent files, the latest first: absolute paths, no two the same.
  QStringList RecentFiles() const;
  // Puts the file first among the recent ones, as an absolute path; the
  // oldest beyond kMaxRecentFiles are forgotten.
  void NoteFile(const QString& path);

private:
  std::unique_ptr<QSettings> settings_;
};

} // namespace vz::shell
