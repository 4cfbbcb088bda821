// The web face's programs: a save is committed only when the page reports its
// store's transaction complete; a failed or abandoned one leaves the program
// as it was; names are plain names.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "web/browser_file_system.h"

namespace vz::web {
namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

std::vector<std::uint8_t> ReadAll(BrowserFileSystem& files, const std::string& name) {
  auto opened = files.OpenToRead(name);
  if (!opened.file) return {};
  std::vector<std::uint8_t> all;
  std::uint8_t chunk[3];
  while (const std::size_t count = opened.file->Read(chunk)) all.insert(all.end(), chunk, chunk + count);
  return all;
}

// Saves `text` under `name` on a thread of its own, as the interpreter does,
// and hands back the request the page was asked to store.
class Saving {
public:
  Saving(BrowserFileSystem& files, std::atomic<std::uint32_t>& asked, std::string name, std::string text)
      : result_(std::async(std::launch::async, [&files, name, text] {
          auto opened = files.OpenToReplace(name);
          return opened.file && opened.file->Write(Bytes(text)) && opened.file->Commit();
        })) {
    while (asked.load() == 0) std::this_thread::yield();
    request_ = asked.exchange(0);
  }
  std::uint32_t Request() const { return request_; }
  bool Result() { return result_.get(); }

private:
  std::future<bool> result_;
  std::uint32_t request_ = 0;
};

class BrowserFileSystemTest : public ::testing::Test {
protected:
  std::atomic<std::uint32_t> asked{0};
  BrowserFileSystem files{[this](std::uint32_t request) { asked.store(request); }};
};

TEST_F(BrowserFileSystemTest, ASaveIsCommittedWhenTheStoreHasIt) {
  files.Put("old.qm", Bytes("before"));
  Saving saving(files, asked, "old.qm", "after");
  std::string name;
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(files.StoreRequest(saving.Request(), name, bytes));
  EXPECT_EQ(name, "old.qm");
  EXPECT_EQ(bytes, Bytes("after"));
  EXPECT_EQ(ReadAll(files, "old.qm"), Bytes("before")); // not yet stored
  files.Stored(saving.Request(), true);
  EXPECT_TRUE(saving.Result());
  EXPECT_EQ(ReadAll(files, "old.qm"), Bytes("after"));
}

TEST_F(BrowserFileSystemTest, AFailedOrAbandonedSaveLeavesTheProgramAsItWas) {
  files.Put("keep.qm", Bytes("kept"));
  Saving failing(files, asked, "keep.qm", "lost");
  files.Stored(failing.Request() + 1, true); // another request's end changes nothing
  files.Stored(failing.Request(), false);
  EXPECT_FALSE(failing.Result());
  EXPECT_EQ(ReadAll(files, "keep.qm"), Bytes("kept"));

  Saving abandoned(files, asked, "keep.qm", "lost");
  files.Cancel(); // the session closes while the page stores
  EXPECT_FALSE(abandoned.Result());
  files.Stored(abandoned.Request(), true); // too late: nobody waits
  EXPECT_EQ(ReadAll(files, "keep.qm"), Bytes("kept"));
}

TEST_F(BrowserFileSystemTest, ProgramsHavePlainNames) {
  for (const std::string name : {"", ".", "..", "a/b.qm", "/x.qm"}) {
    EXPECT_EQ(files.OpenToReplace(name).file, nullptr) << name;
  }
  EXPECT_NE(files.OpenToReplace("a b.qm").file, nullptr);
  const auto missing = files.OpenToRead("none.qm");
  EXPECT_EQ(missing.file, nullptr);
  EXPECT_EQ(missing.failure, "No such file or directory");
  files.Put("x.qm", Bytes("1"));
  files.Put("a.qm", Bytes("2"));
  EXPECT_EQ(files.Names(), (std::vector<std::string>{"a.qm", "x.qm"}));
  files.Remove("x.qm");
  EXPECT_EQ(files.Names(), (std::vector<std::string>{"a.qm"}));
}

} // namespace
} // namespace vz::web
