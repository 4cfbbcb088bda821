// The compiled steps against the token reader: the input's bytes choose a face
// and a program (jumps, calls, loops, assignments, tests, prints, array elements,
// edge values, errors), which runs once from its token bytes and once from its
// compiled steps. Both runs must end with the same status and leave the same
// (RunDifference): what was printed, variables, program area, plane, screen.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "tests/support/program_maker.h"
#include "tests/support/run_comparison.h"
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

// Runs the program in p.qm both ways on surfaces of type Surface.
template <class Surface>
void CompareBothWays(const std::string& program) {
  vz::testing::BasicScriptRun<Surface> read, compiled;
  read.interpreter->UseCompiledCode(false);
  // A program that runs long is stopped by a step budget, at the same statement
  // both ways; the watchdog only catches one that hangs.
  constexpr std::uint64_t kStatements = 100000;
  read.interpreter->SetStepBudget(kStatements);
  compiled.interpreter->SetStepBudget(kStatements);
  const int readStatus = read.Run("p.qm", std::chrono::seconds(20));
  const int compiledStatus = compiled.Run("p.qm", std::chrono::seconds(20));
  if (readStatus == -1 || compiledStatus == -1) vz::fuzz::Fail("a generated program did not stop", program);
  if (readStatus != compiledStatus) vz::fuzz::Fail("the compiled steps ended otherwise", program);
  const std::string difference = vz::testing::RunDifference(read, compiled);
  if (!difference.empty()) {
    vz::fuzz::Fail("the compiled steps left something else", difference + "\n" + program +
                                                                 "read:     " + vz::fuzz::Hex(read.Printed()) +
                                                                 "\ncompiled: " + vz::fuzz::Hex(compiled.Printed()));
  }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& folder = vz::fuzz::ScratchFolder::Get();
  const vz::fuzz::ScratchFolder::Scope inFolder(folder);
  folder.Empty();

  InputChoices choices(data, size);
  // A face that paints, or one that only takes the transcript (whose cells the
  // console stores plainly).
  const bool paints = choices(2) == 0;
  vz::testing::ProgramMaker<InputChoices> maker(choices);
  const std::string program = maker.Program();
  vz::fuzz::WriteFile("p.qm", vz::fuzz::Utf16Bytes(vz::testing::ProgramFileText(program)));
  if (paints)
    CompareBothWays<vz::testing::RecordingSurface>(program);
  else
    CompareBothWays<vz::testing::TranscriptOnlySurface>(program);
  return 0;
}
