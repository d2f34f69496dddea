#pragma once
// The program thread's only way to the GUI thread's Screen: work sent through it runs on the
// GUI thread, after everything sent before. The program thread holds the Screen's address only
// to hand it to that work.

#include "runtime/qt/gui_queue.h"

#include <functional>
#include <utility>

namespace tavix {

class Screen;

class ScreenLink {
public:
    ScreenLink(GuiQueue& queue, Screen& screen) : queue_(queue), screen_(screen) {}

    void Send(std::function<void(Screen&)> work) const {
        queue_.Post([&screen = screen_, work = std::move(work)] { work(screen); });
    }

private:
    GuiQueue& queue_;
    Screen& screen_;
};

} // namespace tavix
