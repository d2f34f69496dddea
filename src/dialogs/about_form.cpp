/*
 * Builds the About dialog: a bordered, wrapped description and one button that unloads the form.
 */
#include "dialogs/about_form.h"

namespace tavix {

namespace {

// One paragraph; the spacing between its sentences is part of the text.
constexpr std::string_view kDescription =
    "This is a small, simple program that was originally written to make copying and moving "
    "files across different directories easier to do.  Several additions have been made since "
    "which now include multiple file selection, delete options, rename options, and a disk copy "
    "function.  No more need to work with one directory at a time when cutting and pasting or "
    "needing to open more than one explorer window.   Creating and renaming folders is easy.  ";

} // namespace

// The Dialogs object is kept by reference, so it must outlive the form.
Form1::Form1(Dialogs& dialogs)
    : Form("Form1", "Tavix 1.0"), Label1("Label1", std::string(kDescription)), dialogs_(dialogs) {
    window = {1140, 1515, 5655, 4530};
    minButton = true;
    maxButton = false;

    // Declare stores the member's address and returns the control, so Move applies to the label
    // itself.
    Declare(Label1).Move(120, 120, 5415, 2055);
    Label1.border = true;
    Label1.foreground = kDarkRed;
    Label1.font.points = 9.75f;
    Label1.wordWrap = true;

    Declare(Command1).Move(4680, 3720, 855, 495);
    Command1.font.points = 9.75f;
    Command1.tabIndex = 0;
    // Makes Escape run the same Click handler, through Form::UserKeyDown.
    Command1.isCancel = true;
    // Capturing `this` is sound because the handler lives in a button that the form owns.
    Command1.Click = [this] { dialogs_.Unload(*this); };
}

} // namespace tavix
