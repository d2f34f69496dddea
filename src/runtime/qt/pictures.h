#pragma once
// What the views show, taken from the models on the program thread: a control's declaration
// and its state at one moment, a form's window and its menus. The GUI thread draws from these
// alone, so that no view ever reads a model, which only the program thread touches. A listing's
// names are the model's own shared list, never a copy; the rest is small.

#include "controls/control.h"
#include "controls/form.h"
#include "controls/shared_names.h"
#include "services/file_system.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tavix {

// One window of a form, from the showing of the form to its unloading. A gesture made on a
// window is dropped when that window is gone by the time the program would take it.
using WindowId = std::uint64_t;
inline constexpr WindowId kNoWindow = 0;

// A control's declaration, fixed when its form was made.
struct ControlLook {
    std::string name;
    ControlKind kind = ControlKind::Label;
    FontSpec font;
    std::optional<Rgb> foreground;
    std::optional<Rgb> background;
    bool border = false;
    bool autoSize = false;
    bool wordWrap = false;
    Alignment alignment = Alignment::Left;
    int tabIndex = -1;
    bool endsProgram = false;
    // A button's.
    std::string caption;
    bool isDefault = false;
    // A text box's.
    bool multiLine = false;
    bool readOnly = false;
    bool verticalScrollBar = false;
};

// A label's caption, or a text box's text.
struct TextShown {
    std::string text;
};

struct ListBoxShown {
    std::vector<std::string> items;
    int listIndex = -1;
};

struct DriveShown {
    std::string entry; // the model's entry for the drive ("c: [SYSTEM]")
    DriveInfo info;
};

struct DriveSelectorShown {
    std::vector<DriveShown> drives;
    int listIndex = -1;
};

struct DirListShown {
    std::string path;
    // The names of the entries -AncestorCount .. -1: the root first, the open folder last.
    std::vector<std::string> ancestors;
    SharedNames subdirs;
    int listIndex = -1;
};

struct FileListShown {
    std::string path;
    SharedNameList names;
    std::vector<std::uint8_t> selected; // a flag per entry
    int focus = -1;
};

// A control's state: what every control has, then its kind's own (nothing for a button).
struct ControlState {
    Geometry bounds;
    bool visible = true;
    std::variant<std::monostate, TextShown, ListBoxShown, DriveSelectorShown, DirListShown,
                 FileListShown>
        shown;
};

struct ControlPicture {
    // The model, for the gestures on it, which run on the program thread; never read here.
    Control* control = nullptr;
    ControlLook look;
    ControlState state;
};

struct MenuPicture {
    MenuItem* item = nullptr; // as Control above
    std::string caption;
    std::string shortcut;
    bool checked = false;
    bool endsProgram = false;
    std::vector<MenuPicture> items;
};

struct FormPicture {
    Form* form = nullptr; // as Control above
    WindowId window = kNoWindow;
    std::string name;
    std::string caption;
    Geometry outer; // the window's declared place and outer size
    bool minButton = false;
    bool maxButton = false;
    Rgb background;
    // The form places its controls on Resize, so that they fit any size of the window.
    bool laysOutOnResize = false;
    // The keys the form takes whichever of its controls has the focus, as key codes.
    std::vector<int> keys;
    // The controls visible now, in declaration order; the others are drawn when they first
    // become visible.
    std::vector<ControlPicture> controls;
    std::vector<MenuPicture> menus;
};

// Each of these reads the model, so it runs on the program thread.
ControlState StateOf(const Control& control);
ControlPicture PictureOf(Control& control);
FormPicture PictureOf(Form& form, WindowId window);

} // namespace tavix
