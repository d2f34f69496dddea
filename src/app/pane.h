#pragma once
// One side of the main window: the controls and variables that a command works on.

#include "controls/dir_list.h"
#include "controls/drive_selector.h"
#include "controls/file_list.h"
#include "controls/simple_controls.h"
#include "text/text.h"

#include <string>
#include <string_view>

namespace tavix {

enum class Side { Source, Destination };

struct Pane {
    Side side;
    DriveSelector& drive;
    DirList& dir;
    TextBox& pattern;
    FileList& files;
    Label& selectionLine;
    Label& freeSpaceLine;
    double& selectedBytes; // smem / dmem
    double& freeMB;        // sfreespace / dfreespace
    // The megabyte picture of the selection line with nothing selected.
    std::string_view mbPicture;

    // The open folder is the root of the pane's drive.
    bool AtRoot() const { return IsRootOf(dir.Path(), drive.Drive()); }
    // A name in the pane's open folder.
    std::string PathOf(std::string_view name) const { return JoinPath(dir.Path(), name); }
};

} // namespace tavix
