#include "folders/rename_open_folder.h"

#include "app/start.h"
#include "platform/error.h"

namespace tavix {

void RenameOpenFolder(Start& start, Pane& pane) {
    if (pane.AtRoot())
        return;
    std::string answer;
    try {
        const std::string folder = pane.dir.Path();
        // The parent's path with its "\" is cut at the folder's last separator, which is where
        // the folder's own name begins however the name is spelled on disk.
        const std::size_t nameStart = folder.rfind('\\') + 1;
        std::string name = start.Fs().DirQuery(folder, QueryAttr::Directory);
        // A hidden folder has no name to the query; its own component is its name.
        if (name.empty())
            name = folder.substr(nameStart);
        answer = start.Ui().InputBox("Enter new folder name.", "Change folder name", name);
        // Cancel renames nothing; a rename onto the parent itself is never tried.
        if (answer.empty())
            return;
        std::string renamed = folder.substr(0, nameStart) + answer;
        start.Fs().Rename(folder, renamed);
        pane.dir.SetPath(renamed);
        pane.dir.Refresh();
    } catch (const Error&) {
        if (!answer.empty())
            start.Ui().MessageBox("cannot rename this directory.", MessageStyle::OkInformation,
                                  "Error");
    }
}

} // namespace tavix
