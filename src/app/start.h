#pragma once
// Start, the main window: two panes, the command buttons, the menu bar, the status lines and
// the hidden controls through which the folder-tree routines list folders.

#include "app/pane.h"
#include "controls/form.h"
#include "controls/list_box.h"
#include "services/dialogs.h"
#include "services/file_system.h"

#include <functional>
#include <string>
#include <string_view>

namespace tavix {

class Start : public Form {
    // The services come first: every control below is built over them.
    FileSystem& fs_;
    Dialogs& dialogs_;

public:
    Start(FileSystem& fs, Dialogs& dialogs);

    FileSystem& Fs() { return fs_; }
    Dialogs& Ui() { return dialogs_; }

    Pane& Source() { return source_; }
    Pane& Destination() { return destination_; }
    Pane& Counterpart(const Pane& pane) {
        return pane.side == Side::Source ? destination_ : source_;
    }

    // A menu item by its name ("scopyfile"); throws std::out_of_range for an unknown name.
    MenuItem& Item(std::string_view name) const;

    // The closing steps of the file commands, in their fixed order: refresh the working pane's
    // file list, then the counterpart's; the default pointer; ShowSelection of the Source pane,
    // then of the Destination pane; ShowFreeSpace of the Source pane, then of the Destination.
    // A failing step calls onFailure (the default pointer is already set) and the steps go on.
    void CloseFileCommand(Pane& working, const std::function<void()>& onFailure);
    // ShowSelection of both panes, then ShowFreeSpace of both, Source first; throws at the first
    // failing step.
    void RefreshStatusLines();
    // The folder, a Windows path, that the Source pane opens when the window loads instead of
    // the current directory; the Destination stays there. Set before the window is shown.
    void SetStartFolder(std::string folder) { startFolder_ = std::move(folder); }

    // The four variables, in the order the status lines and commands name them.
    double smem = 0;
    double dmem = 0;
    double sfreespace = 0;
    double dfreespace = 0;

    Label Label1{"Label1", "Source"};
    Label Label2{"Label2", "Destination"};
    DriveSelector Drive1{"Drive1", fs_};
    DriveSelector Drive2{"Drive2", fs_};
    DirList Dir1{"Dir1", fs_};
    DirList Dir2{"Dir2", fs_};
    Button Command9{"Command9", "New Folder"};
    TextBox Text1{"Text1", "*.*"};
    TextBox Text2{"Text2", "*.*"};
    FileList File1{"File1", fs_, SelectionMode::Multi};
    FileList File2{"File2", fs_, SelectionMode::Extended};
    Button Command2{"Command2", "COPY"};
    Button Command4{"Command4", "Delete**"};
    Button Command5{"Command5", "Rename"};
    Button Command1{"Command1", "MOVE"};
    Button Command6{"Command6", "Delete**"};
    Button Command7{"Command7", "Rename"};
    Label Label3{"Label3"};
    Label Label4{"Label4"};
    Label Label5{"Label5"};
    Label Label6{"Label6"};
    Label Label7{"Label7", "**Deleted files will not be in the recycle bin of Windows95"};
    Button Command8{"Command8", "About"};
    Button Command3{"Command3", "Exit"};
    // Hidden: the enumerators and scratch list of the folder-tree routines.
    ListBox List1{"List1"};
    DirList Dir3{"Dir3", fs_, ListScope::Tree};
    FileList File3{"File3", fs_, SelectionMode::Single, ListScope::Tree};

private:
    void DeclareControls();
    void DeclareMenus();
    void BindNavigation(Pane& pane);
    void OnLoad();
    void OpenStartFolder();
    // The message of every way of opening a folder that failed.
    void ShowCannotAccess();
    void ToggleSystemFiles();

    Pane source_;
    Pane destination_;
    std::string startFolder_;
};

} // namespace tavix
