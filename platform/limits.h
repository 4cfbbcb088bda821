// Every fixed size of the system, in one place. The sizes are part of what a
// program may rely on (how long a line may be, how deep gosub and for may nest,
// how large a program may grow), so they are written once here and every buffer,
// cache and check is sized from these names.
#pragma once

namespace vz {

// The program area: stored line records, their end mark, then the free rest that
// the array @ occupies. Offsets into it fit 16 bits.
inline constexpr int kProgramAreaSize = 49152;
// The token line buffer: one tokenized line (a direct line or a line to store).
inline constexpr int kTokenLineSize = 768;
// A source line: 255 UTF-16 units and a terminating 0. The console's line editor
// gathers lines of this size and every input answer fits one.
inline constexpr int kSourceLineSize = 256;
// A program file name with its terminating 0.
inline constexpr int kFileNameSize = 260;
// The longest command text that can be injected as typed input: room for a form
// feed, a console line of 255 units and the carriage return that enters it (257),
// with 3 units to spare.
inline constexpr int kTypeAheadCapacity = 260;
// The control stack's slots (gosub and for frames); one stays free, so 7 can be
// in use at once.
inline constexpr int kControlSlots = 8;
// Answers to input that call input in turn, one inside another's answer.
inline constexpr int kInputNestingLimit = 64;
// The variables A..Z, global and per-subroutine local.
inline constexpr int kVariableCount = 26;
// The text screen: columns and rows each kMinScreenSize..kMaxScreenSize (the
// range `width` accepts); it starts kDefaultScreenSize cells both ways. The
// cell arrays always hold kMaxScreenSize x kMaxScreenSize cells.
inline constexpr int kMinScreenSize = 16;
inline constexpr int kMaxScreenSize = 40;
inline constexpr int kDefaultScreenSize = 20;
// The graphics plane's picture: each side 1..kMaxPictureSize pixels.
inline constexpr int kMaxPictureSize = 1024;

static_assert(kProgramAreaSize <= 0x10000, "program offsets are 16-bit");
static_assert(kTypeAheadCapacity >= 1 + (kSourceLineSize - 1) + 1,
              "an injected command holds a form feed, a whole console line and its CR");
static_assert(kFileNameSize >= kSourceLineSize, "a name typed on a console line fits");
static_assert(kMinScreenSize <= kDefaultScreenSize && kDefaultScreenSize <= kMaxScreenSize,
              "the screen starts at a size width accepts");
static_assert(kMaxScreenSize <= 255, "a row map entry is one byte");
static_assert(kMaxPictureSize <= 0xFFFF, "a pixel's index fits 32 bits");

} // namespace vz
