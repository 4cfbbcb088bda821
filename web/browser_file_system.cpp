/*
 * Keeps the programs in an in-memory map under one mutex and passes writes between two threads
 * through a single pending slot. A replacement gathers bytes and hands them to Store on commit;
 * Store fills the slot, calls startStore_ and sleeps on ended_. The other side copies the request
 * out with StoreRequest and answers with Stored, which updates the map and wakes the sleeper.
 * Cancel wakes it too, without an answer.
 */
#include "web/browser_file_system.h"

#include <algorithm>

namespace vz::web {

namespace {

const std::string kNoSuchFile = "No such file or directory";
const std::string kNotPlain = "Programs in this browser have plain names, without folders";
const std::string kNotStored = "The browser's store did not take the program";

class BytesReader final : public platform::FileReader {
public:
  explicit BytesReader(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

  std::size_t Read(std::span<std::uint8_t> into) override {
    const std::size_t count = ReadAt(position_, into);
    position_ += count;
    return count;
  }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) override {
    // An offset at or past the end reads nothing, and the early return also keeps the subtraction
    // below from wrapping. With 10 bytes, offset 8 and room for 4, min(4, 2) copies 2.
    if (offset >= bytes_.size()) return 0;
    const std::size_t count = std::min(into.size(), bytes_.size() - static_cast<std::size_t>(offset));
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, into.begin());
    return count;
  }

private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

class StoreReplacement final : public platform::FileReplacement {
public:
  StoreReplacement(BrowserFileSystem& files, std::string name) : files_(files), name_(std::move(name)) {}

  bool Write(std::span<const std::uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }
  bool Commit() override {
    if (files_.Store(name_, std::move(bytes_))) return true;
    failure_ = kNotStored;
    return false;
  }
  const std::string& Failure() const override { return failure_; }

private:
  BrowserFileSystem& files_;
  std::string name_;
  std::vector<std::uint8_t> bytes_;
  std::string failure_;
};

} // namespace

bool BrowserFileSystem::PlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

platform::Opened<platform::FileReader> BrowserFileSystem::OpenToRead(const std::string& name) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = files_.find(name);
  if (found == files_.end()) return {nullptr, kNoSuchFile};
  // The reader gets its own copy, so it needs no lock and later changes to the map don't reach it.
  return {std::make_unique<BytesReader>(found->second), {}};
}

platform::Opened<platform::FileReplacement> BrowserFileSystem::OpenToReplace(const std::string& name) {
  if (!PlainName(name)) return {nullptr, kNotPlain};
  return {std::make_unique<StoreReplacement>(*this, name), {}};
}

bool BrowserFileSystem::Store(const std::string& name, std::vector<std::uint8_t> bytes) {
  std::uint32_t request = 0;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_) return false;
    request = ++lastRequest_;
    pending_ = Pending{request, name, std::move(bytes), true, false};
  }
  // Called with the mutex released, since StoreRequest and Stored take it too; the slot is already
  // filled, so an answer may come before the wait begins.
  startStore_(request);
  std::unique_lock<std::mutex> lock(mutex_);
  ended_.wait(lock, [this] { return !pending_.waiting || cancelled_; });
  // A store that finished still counts when Cancel came as well; Cancel alone leaves waiting set
  // and gives false.
  const bool ok = !pending_.waiting && pending_.ok;
  // Emptying the slot makes a late Stored for this request do nothing, so the map stays as it was.
  pending_ = Pending{};
  return ok;
}

bool BrowserFileSystem::StoreRequest(std::uint32_t request, std::string& name, std::vector<std::uint8_t>& bytes) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (!pending_.waiting || pending_.request != request) return false;
  name = pending_.name;
  bytes = pending_.bytes;
  return true;
}

void BrowserFileSystem::Stored(std::uint32_t request, bool ok) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!pending_.waiting || pending_.request != request) return;
    // Done under the same lock that clears waiting, so once Store returns true a reader opened
    // next finds the new bytes.
    if (ok) files_[pending_.name] = pending_.bytes;
    pending_.ok = ok;
    pending_.waiting = false;
  }
  ended_.notify_all();
}

void BrowserFileSystem::Put(const std::string& name, std::span<const std::uint8_t> bytes) {
  if (!PlainName(name)) return;
  const std::lock_guard<std::mutex> lock(mutex_);
  files_[name].assign(bytes.begin(), bytes.end());
}

void BrowserFileSystem::Remove(const std::string& name) {
  const std::lock_guard<std::mutex> lock(mutex_);
  files_.erase(name);
}

std::vector<std::string> BrowserFileSystem::Names() {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files_) names.push_back(name);
  return names;
}

std::vector<std::uint8_t> BrowserFileSystem::Read(const std::string& name) {
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto found = files_.find(name);
  return found == files_.end() ? std::vector<std::uint8_t>{} : found->second;
}

void BrowserFileSystem::Cancel() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Nothing sets this back, so every later Store returns false at once.
    cancelled_ = true;
  }
  ended_.notify_all();
}

} // namespace vz::web
