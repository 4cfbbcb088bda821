// The programs of the web face: plain names (no folders), kept by the page in
// the browser's IndexedDB, and mirrored here so that the interpreter thread
// reads them at once. A replacement is committed only when the page's
// IndexedDB transaction that stores it has completed: `save` reports success
// after the program is in the store, never before. The page changes the store
// first and the mirror after (uploads, deletions, the store read at start-up).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace vz::web {

class BrowserFileSystem final : public platform::FileSystem {
public:
  // `startStore` (from the interpreter thread) asks the UI thread to begin
  // storing the replacement numbered `request`: the UI thread then calls
  // StoreRequest(request) for its name and bytes, and later Stored(request, ok).
  explicit BrowserFileSystem(std::function<void(std::uint32_t)> startStore) : startStore_(std::move(startStore)) {}

  platform::Opened<platform::FileReader> OpenToRead(const std::string& name) override;
  platform::Opened<platform::FileReplacement> OpenToReplace(const std::string& name) override;

  // Whether a name can stand for a stored program: not empty, no folder.
  static bool PlainName(const std::string& name);

  // Interpreter thread: stores bytes under name and waits until the page's
  // transaction has ended; whether it stored them.
  bool Store(const std::string& name, std::vector<std::uint8_t> bytes);

  // UI thread: the request being stored (name and bytes, valid until Stored),
  // or false when it is no longer waited for.
  bool StoreRequest(std::uint32_t request, std::string& name, std::vector<std::uint8_t>& bytes);
  // UI thread: the transaction of `request` ended; on success the mirror takes it.
  void Stored(std::uint32_t request, bool ok);
  // UI thread: the mirror of what the store holds.
  void Put(const std::string& name, std::span<const std::uint8_t> bytes);
  void Remove(const std::string& name);
  std::vector<std::string> Names();
  std::vector<std::uint8_t> Read(const std::string& name);
  // Any thread: the session is closing; a store waited for gives up.
  void Cancel();

private:
  struct Pending {
    std::uint32_t request = 0;
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool waiting = false;
    bool ok = false;
  };

  std::function<void(std::uint32_t)> startStore_;
  std::mutex mutex_;
  std::condition_variable ended_;
  std::map<std::string, std::vector<std::uint8_t>> files_;
  Pending pending_;
  std::uint32_t lastRequest_ = 0;
  bool cancelled_ = false;
};

} // namespace vz::web
