// Program files of random bytes. The reader hands out bounded, terminated lines
// and comes to an end; loading, merging and running the file through the console
// never crashes, stops at a break request, and leaves the stored program in
// shape.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "control/session.h"
#include "files/program_file.h"
#include "fuzz_support.h"
#include "headless/key_stream.h"
#include "platform/posix_file_system.h"
#include "program_store_check.h"
#include "session_driver.h"

namespace {

constexpr char kFileName[] = "f.qm";

// Reads the whole file with lines of `capacity` units (terminator included).
void ReadWholeFile(std::size_t fileSize, std::size_t capacity) {
  vz::platform::PosixFileSystem files;
  vz::platform::Opened<vz::platform::FileReader> opened = files.OpenToRead(kFileName);
  if (!opened.file) vz::fuzz::Fail("a regular file did not open");
  vz::ProgramFileReader reader(std::move(opened.file));
  std::array<char16_t, 300> line;
  const std::span<char16_t> room(line.data(), capacity);
  std::size_t lines = 0;
  while (true) {
    line.fill(0xABCD);
    const bool more = reader.ReadLine(room);
    const std::u16string_view text(line.data(), capacity);
    const std::size_t end = text.find(u'\0');
    if (end == std::u16string_view::npos) vz::fuzz::Fail("a line without its terminator");
    if (line[capacity] != 0xABCD) vz::fuzz::Fail("a line written past its buffer");
    if (!more) break;
    // Every line read takes at least one byte of the file.
    if (++lines > fileSize) vz::fuzz::Fail("the reader does not come to the file's end");
  }
}

// Types `keys` into a fresh console session, then checks the stored program.
void RunConsole(std::string_view keys) {
  vz::fuzz::MemorySource source(keys);
  vz::headless::KeyStream stream(source);
  vz::fuzz::FuzzFace face;
  vz::fuzz::VirtualServices services;
  vz::platform::PosixFileSystem files;
  vz::Session session(face, face, services, files);
  session.Start();
  vz::fuzz::DriveSession(session, face, stream);
  if (const std::string problem = vz::fuzz::ProgramStoreProblem(session.interpreter); !problem.empty()) {
    vz::fuzz::Fail("the stored program lost its shape", std::string(keys) + ": " + problem);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& folder = vz::fuzz::ScratchFolder::Get();
  const vz::fuzz::ScratchFolder::Scope inFolder(folder);
  folder.Empty();
  // Names in the file stay inside the scratch folder: '/' is read as '\'.
  vz::fuzz::WriteFile(kFileName, vz::fuzz::WithoutSlashes(std::string_view(reinterpret_cast<const char*>(data), size)));

  for (const std::size_t capacity : {std::size_t{256}, std::size_t{2}, std::size_t{1}}) {
    ReadWholeFile(size, capacity);
  }
  RunConsole("load \"f.qm\"\nlist\n");
  RunConsole("10 print 1\n20 gosub 10\nmerge \"f.qm\"\nlist\n");
  RunConsole("run \"f.qm\"\nlist\ncont\n");
  return 0;
}
