#include "folders/new_folder.h"

#include "app/start.h"
#include "services/error.h"

namespace tavix {

void MakeNewFolder(Start& start) {
    Pane& pane = start.Destination();
    std::string name =
        start.Ui().InputBox("Type in the new folder name", "New Folder", "New Folder");
    if (name.empty())
        return;
    try {
        // The name is taken as typed: a "\" in it makes the folder deeper down, where the
        // folders on the way exist.
        std::string path = pane.PathOf(name);
        start.Fs().MkDir(path);
        pane.dir.SetPath(path);
        pane.dir.Refresh();
    } catch (const Error&) {
        start.Ui().MessageBox(
            "Cannot create new directory.  Make sure that name doesn't already exist.",
            MessageStyle::OkInformation, kErrorTitle);
    }
}

} // namespace tavix
