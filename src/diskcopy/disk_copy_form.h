#pragma once
// Form3, the Disk Copy dialog: copies a removable disk onto one to ten other disks in the same
// drive, through a temporary folder in the Windows directory.

#include "app/start.h"
#include "controls/dir_list.h"
#include "controls/drive_selector.h"
#include "controls/file_list.h"
#include "controls/form.h"
#include "controls/list_box.h"
#include "controls/simple_controls.h"
#include "services/dialogs.h"
#include "services/file_system.h"

#include <string>

namespace tavix {

class Form3 : public Form {
    // The services come first: the hidden lists below are built over them.
    FileSystem& fs_;
    Dialogs& dialogs_;
    Start& start_;

public:
    Form3(FileSystem& fs, Dialogs& dialogs, Start& start);

    // The removable drives changed: the list of drives follows, keeping the chosen drive when
    // it is still there.
    void DrivesChanged();

    Label Label1;
    Label Label2{"Label2", "Available Removable Drives"};
    ListBox List1{"List1"};
    Label Label4{"Label4", "Tavix"};
    Label Label3{"Label3", "Number of Copies"};
    ListBox List2{"List2"};
    Button Command1{"Command1", "Copy"};
    Button Command2{"Command2", "Exit"};
    // Hidden: the source of the list of drives, and the enumerators and scratch list of the
    // folder-tree routines. File1 keeps its first settings, so hidden and system files are
    // never copied, moved or deleted.
    DriveSelector Drive1{"Drive1", fs_};
    DirList Dir1{"Dir1", fs_, ListScope::Tree};
    FileList File1{"File1", fs_, SelectionMode::Single, ListScope::Tree};
    ListBox List3{"List3"};

private:
    void DeclareControls();
    void OnLoad();
    // Fills List1 with the removable drives of Drive1 and selects the entry of the drive
    // `keepLetter` when it is among them, else the first.
    void FillRemovableDrives(char keepLetter);
    void CopyDisk();
    void Exit();
};

} // namespace tavix
