#pragma once
// The desktop's key codes, as the lists' KeyDown and KeyPress events give them to the program.

#include <QKeyEvent>

namespace tavix {

// The virtual-key code of a Qt key (Delete 46, Up 38, Down 40, Home 36, End 35, letters and
// digits as their capital character); 0 for a key without one.
int WindowsKeyCode(int qtKey);
// The Qt key of a virtual-key code: the inverse of WindowsKeyCode.
int QtKeyOf(int windowsKeyCode);
// The shift state of KeyDown: 1 Shift, 2 Ctrl, 4 Alt, added together.
int ShiftState(Qt::KeyboardModifiers modifiers);
// The character code of KeyPress (Enter 13, Space 32, Backspace 8, Escape 27, a character
// below 256 as itself); -1 when the key types no character.
int CharCode(const QKeyEvent& event);

} // namespace tavix
