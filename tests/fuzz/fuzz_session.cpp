// A whole console session under random keystrokes: whatever is typed, run,
// saved or loaded, the interpreter thread never crashes, never touches memory
// outside its tables, stops at a break request, ends when the face stops it, and
// leaves the stored program in shape. Files land in a scratch folder.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "control/session.h"
#include "fuzz_support.h"
#include "headless/key_stream.h"
#include "platform/posix_file_system.h"
#include "program_store_check.h"
#include "session_driver.h"

namespace {

// Two program files the keys can load, merge or run by name.
void PutProgramFiles() {
  using vz::fuzz::Utf16Bytes;
  vz::fuzz::WriteFile("a.qm", Utf16Bytes(u"\uFEFF10 for i=1 to 3\r\n20 print i;\r\n30 next\r\n"));
  vz::fuzz::WriteFile("b.qm", Utf16Bytes(u"\uFEFF10 gosub 100\r\n20 end\r\n100 a=a+1:return\r\n"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& folder = vz::fuzz::ScratchFolder::Get();
  const vz::fuzz::ScratchFolder::Scope inFolder(folder);
  folder.Empty();
  PutProgramFiles();

  const std::string keyBytes = vz::fuzz::WithoutSlashes(std::string_view(reinterpret_cast<const char*>(data), size));
  vz::fuzz::MemorySource source(keyBytes);
  vz::headless::KeyStream keys(source);

  // Inputs of odd length drive a face that draws nothing: text then goes
  // through the console's runs and plain stores.
  vz::fuzz::FuzzFace face(size % 2 == 0);
  vz::fuzz::VirtualServices services;
  vz::platform::PosixFileSystem files;
  vz::Session session(face, face, services, files);
  session.Start();
  vz::fuzz::DriveSession(session, face, keys);

  if (const std::string problem = vz::fuzz::ProgramStoreProblem(session.interpreter); !problem.empty()) {
    vz::fuzz::Fail("the stored program lost its shape", problem);
  }
  return 0;
}
