#include "folders/rename_open_folder.h"

#include "app/start.h"
#include "services/error.h"
#include "text/folder_paths.h"

namespace tavix {

void RenameOpenFolder(Start& start, Pane& pane) {
    if (pane.AtRoot())
        return;
    std::string answer;
    try {
        const std::string folder = pane.Folder();
        // The parent's path with its "\" is cut at the folder's last separator, where the
        // folder's own name begins. The query only proposes the name as the disk spells it; a
        // folder it cannot find (it vanished) proposes nothing and then fails to rename.
        const std::size_t nameStart = folder.rfind('\\') + 1;
        const std::string name = start.Fs().DirQuery(folder, QueryAttr::Directory);
        answer = start.Ui().InputBox("Enter new folder name.", "Change folder name", name);
        // Cancel renames nothing; an answer that is no single name (one that would carry the
        // folder into another one) fails like a name that exists.
        if (answer.empty())
            return;
        std::string renamed = PathInFolder(folder.substr(0, nameStart), answer);
        start.Fs().Rename(folder, renamed);
        pane.dir.SetPath(renamed);
        pane.dir.Refresh();
    } catch (const Error&) {
        if (!answer.empty())
            start.Ui().MessageBox("cannot rename this directory.", MessageStyle::OkInformation,
                                  kErrorTitle);
    }
}

} // namespace tavix
