/*
 * Tells whether the environment names a display and holds back Qt's messages while the application
 * is made. StartOnDisplay installs HoldMessage, which queues messages in `held` under heldLock,
 * then restores the earlier handler and replays the queue in order. A fatal message ends the
 * process at once, and the queue is never printed.
 */
#include "desktop/display.h"

#include <QString>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace tavix {

namespace {

// A variable set to nothing counts as unset.
const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

// The category is copied because the context's pointer need not outlive the handler call.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

// Qt may log from the threads it starts while it opens the display.
std::mutex heldLock;
std::vector<HeldMessage> held;

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        // Qt aborts once this returns.
        std::fputs(NoDisplayLine().c_str(), stderr);
        // Leaves before Qt can abort, running no destructors or exit handlers.
        std::_Exit(1);
    }
    std::lock_guard lock(heldLock);
    held.push_back({type, context.category != nullptr ? context.category : "", text});
}

} // namespace

bool DisplayNamed() {
    return Variable("DISPLAY") != nullptr || Variable("WAYLAND_DISPLAY") != nullptr ||
           Variable("QT_QPA_PLATFORM") != nullptr;
}

std::string NoDisplayLine() {
    std::string named;
    // With QT_QPA_PLATFORM=xcb and DISPLAY=:0 this gives "QT_QPA_PLATFORM=xcb, DISPLAY=:0".
    for (const char* name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"})
        if (const char* value = Variable(name))
            named += std::string(named.empty() ? "" : ", ") + name + "=" + value;
    if (named.empty())
        return "tavix: no display to open the window on: DISPLAY and WAYLAND_DISPLAY are unset\n";
    return "tavix: cannot open the window on the display (" + named + ")\n";
}

void StartOnDisplay(const std::function<void()>& start) {
    QtMessageHandler previous = qInstallMessageHandler(HoldMessage);
    start();
    qInstallMessageHandler(previous);
    std::vector<HeldMessage> messages;
    {
        std::lock_guard lock(heldLock);
        // Swapping empties the queue under the lock, so the replay below runs without holding it.
        messages.swap(held);
    }
    for (const HeldMessage& m : messages)
        previous(m.type, QMessageLogContext(nullptr, 0, nullptr, m.category.c_str()), m.text);
}

} // namespace tavix
