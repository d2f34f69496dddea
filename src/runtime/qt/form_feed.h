#pragma once
// The view hooks of a shown form: through them the form's models keep its window in step. Each
// hook runs on the program thread inside its model's change, as every view hook does, takes
// there and then the state the view shows, and sends it to the window. A control that has never
// been visible has no view and is not followed until it becomes visible: the forms' hidden
// enumerators change thousands of times in a folder walk and are never shown.

#include "controls/form.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/screen_link.h"

#include <unordered_set>
#include <vector>

namespace tavix {

class FormFeed {
public:
    // Follows the form's controls and menu items, which the window was drawn from as they were
    // a moment before (PictureOf).
    FormFeed(Form& form, WindowId window, ScreenLink screen);
    // Stops following them: the window is going away while the form stays.
    ~FormFeed();
    FormFeed(const FormFeed&) = delete;
    FormFeed& operator=(const FormFeed&) = delete;

    WindowId Window() const { return window_; }

private:
    void Follow(MenuItem& item);
    void Changed(Control& control, ModelChange change);

    Form& form_;
    WindowId window_;
    ScreenLink screen_;
    // The controls whose view exists: those visible when the form was shown, and since then
    // every control that became visible.
    std::unordered_set<const Control*> drawn_;
    std::vector<MenuItem*> items_;
};

} // namespace tavix
