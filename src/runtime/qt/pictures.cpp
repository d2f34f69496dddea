/*
 * Copies what the views need out of the control and menu models into plain pictures. A form's
 * picture gathers its window settings, then a picture of each visible control and each menu title.
 * A control's picture joins its fixed look with its state at this moment, and the state can also
 * be taken alone through StateOf. The model pointers that pictures carry serve as identities for
 * later gestures.
 */
#include "runtime/qt/pictures.h"

#include "controls/dir_list.h"
#include "controls/drive_selector.h"
#include "controls/file_list.h"
#include "controls/list_box.h"
#include "controls/simple_controls.h"

namespace tavix {

namespace {

// The selected row travels as the list's own ListIndex, unchanged, next to a copy of the entries.
ListBoxShown ShownOf(const ListBox& box) {
    ListBoxShown shown{{}, box.ListIndex()};
    shown.items.reserve(static_cast<std::size_t>(box.ListCount()));
    for (int i = 0; i < box.ListCount(); ++i)
        shown.items.push_back(box.List(i));
    return shown;
}

// Entry text and drive info are read with the same index, so each DriveShown describes one drive
// and ListIndex can be used directly as a position in the vector.
DriveSelectorShown ShownOf(const DriveSelector& drives) {
    DriveSelectorShown shown{{}, drives.ListIndex()};
    for (int i = 0; i < drives.ListCount(); ++i)
        shown.drives.push_back({drives.List(i), drives.Info(i)});
    return shown;
}

// The ancestors are read from the highest number down to 1. With an AncestorCount of 3 the loop
// reads 3, 2, 1, which puts the root at place 0 and the open folder at place 2, matching the
// entries -3, -2, -1.
DirListShown ShownOf(const DirList& dirs) {
    DirListShown shown{dirs.Path(), {}, dirs.SubdirNames(), dirs.ListIndex()};
    for (int k = dirs.AncestorCount(); k >= 1; --k)
        shown.ancestors.push_back(dirs.AncestorName(k));
    return shown;
}

FileListShown ShownOf(const FileList& files) {
    return {files.Path(), files.Names(), files.SelectionFlags(), files.ListIndex()};
}

// The casts are unchecked and rely on Kind() alone, so a class must report the kind it really is.
// Fields that belong to another kind keep their defaults.
ControlLook LookOf(const Control& control) {
    ControlLook look;
    look.name = control.Name();
    look.kind = control.Kind();
    look.font = control.font;
    look.foreground = control.foreground;
    look.background = control.background;
    look.border = control.border;
    look.autoSize = control.autoSize;
    look.wordWrap = control.wordWrap;
    look.alignment = control.alignment;
    look.tabIndex = control.tabIndex;
    look.endsProgram = control.endsProgram;
    if (control.Kind() == ControlKind::Button) {
        const auto& button = static_cast<const Button&>(control);
        look.caption = button.Caption();
        look.isDefault = button.isDefault;
    } else if (control.Kind() == ControlKind::TextBox) {
        const auto& box = static_cast<const TextBox&>(control);
        look.multiLine = box.multiLine;
        look.readOnly = box.readOnly;
        look.verticalScrollBar = box.verticalScrollBar;
    }
    return look;
}

// Calls itself for each child, so the picture repeats the menu tree at its full depth; an item
// without children ends the descent with an empty list. The item is taken non-const because the
// picture keeps a mutable pointer to it.
MenuPicture PictureOf(MenuItem& item) {
    MenuPicture picture{&item,          item.Caption(),   item.Shortcut(),
                        item.Checked(), item.endsProgram, {}};
    for (const auto& child : item.Items())
        picture.items.push_back(PictureOf(*child));
    return picture;
}

} // namespace

// The kind decides which alternative the variant holds, so a reader must pick the alternative by
// the same kind. Labels and text boxes share TextShown.
ControlState StateOf(const Control& control) {
    ControlState state{control.Bounds(), control.Visible(), {}};
    switch (control.Kind()) {
    case ControlKind::Label:
        state.shown = TextShown{static_cast<const Label&>(control).Caption()};
        break;
    case ControlKind::TextBox:
        state.shown = TextShown{static_cast<const TextBox&>(control).Text()};
        break;
    case ControlKind::ListBox:
        state.shown = ShownOf(static_cast<const ListBox&>(control));
        break;
    case ControlKind::DriveSelector:
        state.shown = ShownOf(static_cast<const DriveSelector&>(control));
        break;
    case ControlKind::DirList:
        state.shown = ShownOf(static_cast<const DirList&>(control));
        break;
    case ControlKind::FileList:
        state.shown = ShownOf(static_cast<const FileList&>(control));
        break;
    // A button's caption is part of its look, so its state stays at the empty alternative.
    case ControlKind::Button:
        break;
    }
    return state;
}

ControlPicture PictureOf(Control& control) {
    return {&control, LookOf(control), StateOf(control)};
}

FormPicture PictureOf(Form& form, WindowId window) {
    FormPicture picture;
    picture.form = &form;
    picture.window = window;
    picture.name = form.Name();
    picture.caption = form.Caption();
    picture.outer = form.window;
    picture.minButton = form.minButton;
    picture.maxButton = form.maxButton;
    picture.background = form.background;
    // Only the fact that a Resize handler is set crosses over, not the handler itself.
    picture.laysOutOnResize = static_cast<bool>(form.Resize);
    picture.keys = form.FormKeys();
    for (Control* control : form.Controls())
        if (control->Visible())
            picture.controls.push_back(PictureOf(*control));
    for (const auto& title : form.Menus())
        picture.menus.push_back(PictureOf(*title));
    return picture;
}

} // namespace tavix
