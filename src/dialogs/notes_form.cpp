/*
 * Assembles the notes into one string and shows them in a locked text box above a button that
 * closes the dialog. NotesText runs while the form is constructed, so the box holds its whole text
 * before the constructor body sets its properties.
 */
#include "dialogs/notes_form.h"

#include <array>
#include <string_view>

namespace tavix {

// The array size must follow the table: with too many entries it does not compile, and with too
// few the spare places become empty views that show as blank lines at the end. Neighbouring
// literals with no comma between them join into one entry, as the one ending in "open." does.
std::string NotesText() {
    // Line by line as the user reads them; the blanks at the end of some lines are part of the
    // text.
    static constexpr std::array<std::string_view, 49> kLines = {
        "FILE SELECTION",
        "",
        "Source:  ",
        "This file listbox allows for multiple selection of files.",
        "",
        "Destination:  ",
        "This file listbox allows for selection of one file at a ",
        "time.  However, if you hold down the left mouse button you may highlight",
        "several neighboring files.  You can also do this by selecting the first",
        "file and holding down the shift key while selecting the second file -",
        "all the files in between will be selected also.",
        "",
        "RENAME",
        "",
        "Files:",
        "",
        "You may rename multiple files.  When multiple files are selected, choosing",
        "rename files will sequentially prompt for a new name for each of the files",
        "one at a time.  ",
        "",
        "",
        "Series:",
        "",
        "When picking a root name it is suggested that none of the current files",
        "in the directory have the same name as the rootname.  For example:",
        "",
        "suppose the directory (selected and nonselected files) have these ",
        "files:",
        "",
        "picture.jpg",
        "pix.jpg",
        "pic2.jpg",
        "",
        "and you want to make the series pic1.jpg, pic2.jpg, pic3.jpg.",
        "The renaming process is sequential.  This means that pix.jpg ",
        "cannot be renamed to pic2.jpg since that file already exists.  It is",
        "suggested that you name pic2.jpg to something else first.  Sometimes it",
        "is a good idea to first rename a series with a generic name like ",
        "\"series\" - something that won't cause a conflict.  Then rename that ",
        "series with the desired rootname.",
        "",
        "",
        "Folder operations:",
        "",
        "When performing folder operations such as copy or move make sure the folder is currently "
        "open.",
        "Choosing rename folder will rename the currently OPEN folder.  Merely ",
        "highlighting the folder will not make it the object of the rename procedure.",
        "You must make sure the folder icon is an open folder by hitting enter or ",
        "double clicking it.  ",
    };
    std::string text;
    // Every entry gets a line break, the last one too, so an empty entry becomes a blank line. The
    // first three give "FILE SELECTION\r\n\r\nSource:  \r\n".
    for (std::string_view line : kLines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

Form2::Form2(Dialogs& dialogs)
    : Form("Form2", "Notes and Suggestions"), Text1("Text1", NotesText()), dialogs_(dialogs) {
    window = {1710, 1485, 6690, 5940};
    minButton = true;
    maxButton = false;

    // The user may scroll, select and copy the notes but not change them; the box has the
    // focus when the dialog opens.
    Declare(Text1).Move(120, 120, 6495, 5175);
    Text1.multiLine = true;
    // The lock stops UserEdit only; SetText would still change the text.
    Text1.readOnly = true;
    Text1.verticalScrollBar = true;
    Text1.background = kLightGrey;
    Text1.tabIndex = 0;

    Declare(Command1).Move(5640, 5520, 735, 375);
    // Comes after the text box, which has index 0.
    Command1.tabIndex = 1;
    // FormKeys claims Escape ahead of the focused control, so it closes the dialog even while the
    // text box has the focus.
    Command1.isCancel = true;
    // Button and Escape both end here, and the form asks the Dialogs object to unload it instead
    // of changing its own loaded state.
    Command1.Click = [this] { dialogs_.Unload(*this); };
}

} // namespace tavix
