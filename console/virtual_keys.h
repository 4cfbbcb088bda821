// The handheld's virtual-key codes: what `waitkey` answers and `key n` asks
// about, and what every face turns its keyboard's presses into before the line
// editor and the keyboard logic see them. Letters are 65..90 and digits 48..57,
// their characters' codes; the other keys have the codes below.
#pragma once

namespace vz::vk {

inline constexpr int kBack = 8, kTab = 9, kReturn = 13, kShift = 16, kControl = 17, kMenu = 18;
inline constexpr int kPause = 19, kCapital = 20, kEscape = 27, kSpace = 32;
inline constexpr int kPrior = 33, kNext = 34, kEnd = 35, kHome = 36;
// The cursor keys, the only ones a line request moves the cursor with.
inline constexpr int kLeft = 37, kUp = 38, kRight = 39, kDown = 40;
inline constexpr int kSnapshot = 44, kInsert = 45, kDelete = 46, kHelp = 47;
inline constexpr int kLeftSystemKey = 91, kApps = 93, kNumpad0 = 96, kMultiply = 106, kAdd = 107;
inline constexpr int kSubtract = 109, kDecimal = 110, kDivide = 111;
// F1..F24 are kF1..kF1 + 23.
inline constexpr int kF1 = 112, kF10 = 121;
inline constexpr int kNumLock = 144, kScroll = 145;

} // namespace vz::vk
