/*
 * Hooks a form's controls and menu items and sends their changes to the screen as messages. A
 * control with a view gets an update holding its new state; one without gets a full picture when
 * it first becomes visible. The form must outlive the feed, whose destructor goes back to it to
 * take the hooks off.
 */
#include "runtime/qt/form_feed.h"

#include "runtime/qt/screen.h"

namespace tavix {

FormFeed::FormFeed(Form& form, WindowId window, ScreenLink screen)
    : form_(form), window_(window), screen_(screen) {
    for (Control* control : form.Controls()) {
        if (control->Visible())
            drawn_.insert(control);
        control->SetViewHook([this, control](ModelChange change) { Changed(*control, change); });
    }
    for (const auto& title : form.Menus())
        Follow(*title);
}

FormFeed::~FormFeed() {
    // The hooks hold a pointer to this feed, so one left in place would call a destroyed object.
    for (Control* control : form_.Controls())
        control->SetViewHook(nullptr);
    for (MenuItem* item : items_)
        item->SetViewHook(nullptr);
}

void FormFeed::Follow(MenuItem& item) {
    item.SetViewHook([this, &item](ModelChange change) {
        if (change != ModelChange::Checked)
            return;
        screen_.Send([window = window_, &item, checked = item.Checked()](Screen& screen) {
            screen.UpdateMenu(window, item, checked);
        });
    });
    // Submenus are added by the recursion too, so the destructor needs no walk of its own.
    items_.push_back(&item);
    for (const auto& child : item.Items())
        Follow(*child);
}

void FormFeed::Changed(Control& control, ModelChange change) {
    if (drawn_.contains(&control)) {
        screen_.Send(
            [window = window_, &control, change, state = StateOf(control)](Screen& screen) mutable {
                screen.UpdateControl(window, control, change, std::move(state));
            });
        return;
    }
    // Dropping a hidden control's changes loses nothing, since PictureOf reads it afresh when it
    // is shown.
    if (change != ModelChange::Visibility || !control.Visible())
        return;
    // It stays in the set when hidden again, so later changes of visibility go out as updates.
    drawn_.insert(&control);
    screen_.Send([window = window_, picture = PictureOf(control)](Screen& screen) mutable {
        screen.ShowControl(window, std::move(picture));
    });
}

} // namespace tavix
