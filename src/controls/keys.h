#pragma once
// The key codes (KeyDown) and character codes (KeyPress) the controls and forms react to.

namespace tavix {

constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyEnd = 35;
constexpr int kKeyHome = 36;
constexpr int kKeyUp = 38;
constexpr int kKeyDown = 40;
constexpr int kKeyDelete = 46;
constexpr int kKeyF2 = 113;
constexpr int kKeyF5 = 116;
constexpr int kKeyF6 = 117;
constexpr int kKeyF7 = 118;
constexpr int kKeyF8 = 119;

} // namespace tavix
