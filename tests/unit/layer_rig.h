// One layer of the interpreter built alone, for tests that look at what a
// transcript cannot show: the state a statement routine or the step runner
// leaves behind. `Layer` is a test class derived from the layer that makes the
// members it looks at public; the rig gives it a screen that keeps the
// transcript, a graphics plane, the real services and file system, and an input
// source that answers nothing (a routine under test asks for no input).
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "console/graphics_plane.h"
#include "console/screen.h"
#include "interp/input_source.h"
#include "interp/tokenizer.h"
#include "interp/tokens.h"
#include "platform/limits.h"
#include "platform/posix_file_system.h"
#include "platform/system_services.h"
#include "tests/support/fakes.h"

namespace vz::testing {

// Input asked for where none is expected: the request is given up.
class NoInput final : public InputSource {
public:
  void RequestInput(std::span<char16_t> destination, InputKind) override {
    destination[0] = kCancelCode;
    ++requests;
  }
  int requests = 0;
};

template <class Layer>
struct LayerRig {
  RunSurface surface;
  Screen screen{surface};
  GraphicsPlane plane{screen};
  NoInput input;
  platform::SystemServices services;
  platform::PosixFileSystem files;
  std::unique_ptr<Layer> layer = std::make_unique<Layer>(screen, plane, input, services, files);
};

// What the layers' tests need of the state, made public: the token line, the
// program store and the stored lines, each line tokenized as typed.
template <class Base>
class OpenLayer : public Base {
public:
  using Base::Base;
  using Base::control_;
  using Base::currentLine_;
  using Base::directGeneration_;
  using Base::directMode_;
  using Base::execPointer_;
  using Base::globals_;
  using Base::program_;
  using Base::runRequest_;
  using Base::stopFlag_;
  using Base::tokenLine_;

  // Stores a numbered line after the stored ones (false when it did not tokenize).
  bool Store(std::u16string_view line) {
    if (!TokenizeLine(line, tokenLine_)) return false;
    const std::uint8_t* const body = tokenLine_.data() + 4;
    const std::uint8_t* const end = SkipToEndOfLine(body, tokenLine_.data() + kTokenLineSize);
    return program_.Replace(program_.Size() - 2u, 0, ReadU16(tokenLine_.data() + 2),
                            {body, static_cast<std::size_t>(end + 1 - body)});
  }
  // The direct line `line` tokenized into the token line, its generation new,
  // and execution at its start.
  bool Direct(std::u16string_view line) {
    ++directGeneration_;
    if (!TokenizeLine(line, tokenLine_)) return false;
    execPointer_ = tokenLine_.data();
    directMode_ = true;
    return true;
  }
  // Execution at the first statement of stored line `number`, the line entered
  // as a jump enters it.
  void EnterStored(std::uint16_t number) {
    execPointer_ = program_.FindLine(number);
    directMode_ = false;
    this->EnterLine();
    while (kSeparator[*execPointer_]) ++execPointer_;
  }
  // The offset of the execution position in the record of line `number`, or -1
  // when it is not in that record.
  int OffsetInLine(std::uint16_t number) {
    const std::uint8_t* const record = program_.FindLine(number);
    if (record == nullptr || execPointer_ < record || execPointer_ >= record + ReadU16(record + 2)) return -1;
    return static_cast<int>(execPointer_ - record);
  }
};

} // namespace vz::testing
