/*
 * Constructs the forms over one file system and one dialog service, installs the command handlers
 * on start_, then sets the clicks that open the other forms.
 */
#include "program/program.h"

#include "fileops/file_commands.h"
#include "fileops/open_file.h"
#include "folders/folder_commands.h"
#include "rename/rename_commands.h"

namespace tavix {

// diskCopy_ receives start_, so start_ has to stay declared before it in the class.
Program::Program(FileSystem& fs, Dialogs& dialogs)
    : start_(fs, dialogs), about_(dialogs), notes_(dialogs), diskCopy_(fs, dialogs, start_) {
    BindOpenFile(start_);
    BindFileCommands(start_);
    BindFolderCommands(start_);
    BindRenameCommands(start_);

    // The handlers keep references to dialogs and to the form, so both must outlive them and a
    // Program must stay at its address.
    auto show = [&dialogs](Form& form) { return [&dialogs, &form] { dialogs.Show(form); }; };
    start_.Item("About").Click = show(about_);
    start_.Command8.Click = show(about_);
    start_.Item("NandS").Click = show(notes_);
    start_.Item("diskcopy").Click = show(diskCopy_);
}

std::vector<Form*> Program::Forms() {
    return {&start_, &about_, &notes_, &diskCopy_};
}

Form* Program::FindForm(std::string_view name) {
    for (Form* form : Forms())
        if (form->Name() == name)
            return form;
    return nullptr;
}

void Program::DrivesChanged() {
    start_.Drive1.RefreshDrives();
    start_.Drive2.RefreshDrives();
    diskCopy_.DrivesChanged();
}

} // namespace tavix
