#pragma once
// The gestures the soak plays on the program's windows: clicks, double clicks and drags on
// the lists' rows, keys, buttons, menu commands, drive and folder changes, pattern edits, the
// dialogs opened, used and closed, the main window minimised, maximised and resized. Each is
// sent as Qt's own events to the real widget (QTest), never to a model; only menu commands
// are triggered on their actions, as a click in the open menu does.

#include "program_life.h"
#include "soak_random.h"
#include "soak_world.h"

#include <QString>

#include <functional>
#include <string>

namespace tavix::soak {

struct Gesture {
    std::string what;
    std::function<void()> play;
};

class GesturePlayer {
public:
    using Trace = std::function<void(const std::string&)>;

    GesturePlayer(ProgramLife& life, SoakWorld& world, Random& random, Trace trace)
        : life_(life), world_(world), random_(random), trace_(std::move(trace)) {}

    // A random gesture on one of the windows shown; about one in a hundred ends the program
    // (the Exit button, the Exit menu command, Ctrl+Q, closing the main window).
    Gesture Choose();

    // What happens while a box is open: now and then a disk is swapped (mostly when the box
    // asks for one) or the window manager minimises, restores, resizes or closes one of the
    // windows, which the box's modality does not stop. Returns what was done, "" for nothing.
    std::string WhileBoxIsOpen(const QString& text);

    // A pane that a gesture left in a folder reached through a link out of the sandbox is put
    // back in the nearest folder above it inside: the user who opened a link to a folder
    // elsewhere may change that folder's files, and the sentinel is there to show what the
    // program changes on its own. Returns how many panes were put back.
    int KeepPanesInSandbox();

private:
    Gesture OnMainWindow();
    Gesture OnAbout(FormWindow& window);
    Gesture OnNotes(FormWindow& window);
    Gesture OnDiskCopy(FormWindow& window);
    Gesture EndingTheProgram(FormWindow& window);
    Gesture DiskSwap();
    std::string SwapDisk(char letter = 0);

    Gesture FileRowGesture(FormWindow& window);
    Gesture FileKey(FormWindow& window);
    Gesture DirRowGesture(FormWindow& window);
    Gesture DirKey(FormWindow& window);
    Gesture DriveChange(FormWindow& window);
    Gesture PatternEdit(FormWindow& window);
    Gesture ButtonClick(FormWindow& window);
    Gesture MenuCommand(FormWindow& window);
    Gesture Shortcut(FormWindow& window);
    Gesture WindowChange(FormWindow& window);

    Pane& RandomPane();

    ProgramLife& life_;
    SoakWorld& world_;
    Random& random_;
    Trace trace_;
};

} // namespace tavix::soak
