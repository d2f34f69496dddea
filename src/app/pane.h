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

    // The pane's open folder, for every command and status line, as origin and as target: the
    // folder whose files the pane lists. After a folder whose files could not be listed, the
    // directory list stands in that folder while the file list still shows the one before, and
    // the user acts on the files shown.
    const std::string& Folder() const { return files.Path(); }
    // The open folder is the root of its drive.
    bool AtRoot() const { return IsRootOf(Folder(), std::string_view(Folder()).substr(0, 2)); }
    // A name in the pane's open folder.
    std::string PathOf(std::string_view name) const { return JoinPath(Folder(), name); }
};

} // namespace tavix
