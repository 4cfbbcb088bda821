// The compiled steps against the token reader: the input's bytes choose a program
// (jumps, calls, loops, assignments, tests, array elements, edge values, errors),
// which runs once from its token bytes and once from its compiled steps. Both runs
// must print the same, end with the same status and leave the same variables,
// program area (the array included) and plane.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "tests/support/program_maker.h"
#include "tests/unit/script_run.h"

namespace {

// The choices of the program maker, taken from the input: 0 once it is used up.
class InputChoices {
public:
  InputChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  int operator()(int n) {
    if (used_ >= size_ || n <= 1) return 0;
    return data_[used_++] % n;
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t used_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& folder = vz::fuzz::ScratchFolder::Get();
  const vz::fuzz::ScratchFolder::Scope inFolder(folder);
  folder.Empty();

  InputChoices choices(data, size);
  vz::testing::ProgramMaker<InputChoices> maker(choices);
  const std::string program = maker.Program();
  std::u16string text = u"\uFEFF";
  for (char c : program) text += c == '\n' ? std::u16string(u"\r\n") : std::u16string(1, static_cast<char16_t>(c));
  vz::fuzz::WriteFile("p.qm", vz::fuzz::Utf16Bytes(text));

  vz::testing::ScriptRun read, compiled;
  read.interpreter->UseCompiledCode(false);
  const int readStatus = read.Run("p.qm", std::chrono::seconds(20));
  const int compiledStatus = compiled.Run("p.qm", std::chrono::seconds(20));
  if (readStatus == -1 || compiledStatus == -1) vz::fuzz::Fail("a generated program did not stop", program);
  if (read.Printed() != compiled.Printed()) {
    vz::fuzz::Fail("the compiled steps printed otherwise", program + "read:     " + vz::fuzz::Hex(read.Printed()) +
                                                               "\ncompiled: " + vz::fuzz::Hex(compiled.Printed()));
  }
  if (readStatus != compiledStatus) vz::fuzz::Fail("the compiled steps ended otherwise", program);
  for (char v = 'A'; v <= 'Z'; ++v) {
    if (read.interpreter->Global(v) != compiled.interpreter->Global(v))
      vz::fuzz::Fail("the compiled steps left another value", program + "variable " + std::string(1, v));
  }
  const auto readArea = read.interpreter->ProgramArea(), compiledArea = compiled.interpreter->ProgramArea();
  if (!std::equal(readArea.begin(), readArea.end(), compiledArea.begin(), compiledArea.end()))
    vz::fuzz::Fail("the compiled steps left another program area", program);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      if (read.plane.GetPixel(x, y) != compiled.plane.GetPixel(x, y))
        vz::fuzz::Fail("the compiled steps left another plane", program);
  return 0;
}
