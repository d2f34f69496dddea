#pragma once
// Whether the window can open, said in one line a user can act on. Without a display Qt writes
// lines meant for its developers and aborts the process.

#include <functional>
#include <string>

namespace tavix {

// The environment names a display (DISPLAY, WAYLAND_DISPLAY) or a Qt platform to draw on
// (QT_QPA_PLATFORM).
bool DisplayNamed();

// The line standard error gets when no window can open, naming what the environment says.
std::string NoDisplayLine();

// Runs `start`, the making of the application, which opens the display. Qt's messages wait
// meanwhile: when Qt finds no platform to start, standard error gets NoDisplayLine alone and the
// process exits with status 1; otherwise the messages are passed on once `start` is through.
void StartOnDisplay(const std::function<void()>& start);

} // namespace tavix
