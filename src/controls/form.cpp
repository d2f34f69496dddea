/*
 * Keeps a form's controls and menus, finds them by name, and turns what the runtime reports (a new
 * size, a key, loading, unloading) into the form's events. State is stored before the matching
 * handler is raised, so a handler reads the new values from the form. Escape and the command keys
 * take separate paths through UserKeyDown.
 */
#include "controls/form.h"

#include "controls/keys.h"
#include "controls/simple_controls.h"

#include <algorithm>

namespace tavix {

namespace {

// With several cancel buttons the first declared one wins. Visibility is not looked at here;
// UserKeyDown tests it.
Button* CancelButtonOf(const std::vector<Control*>& controls) {
    for (Control* c : controls)
        if (auto* button = dynamic_cast<Button*>(c); button != nullptr && button->isCancel)
            return button;
    return nullptr;
}

} // namespace

Form::Form(std::string name, std::string caption)
    : name_(std::move(name)), caption_(std::move(caption)) {}

void Form::UserResize(float height, float width) {
    clientHeight_ = height;
    clientWidth_ = width;
    Raise(Resize);
}

// Escape is claimed even while the cancel button is hidden; UserKeyDown then swallows it.
std::vector<int> Form::FormKeys() const {
    std::vector<int> keys = commandKeys;
    if (CancelButtonOf(controls_) != nullptr)
        keys.push_back(kKeyEscape);
    return keys;
}

void Form::UserKeyDown(const Control* focused, int keyCode, int shift) {
    if (keyCode == kKeyEscape) {
        if (Button* cancel = CancelButtonOf(controls_); cancel != nullptr && cancel->Visible())
            cancel->UserClick();
        // Escape ends here whatever happened above, so it never reaches KeyDown, even when
        // commandKeys lists it.
        return;
    }
    if (KeyDown && std::find(commandKeys.begin(), commandKeys.end(), keyCode) != commandKeys.end())
        KeyDown(focused, keyCode, shift);
}

Control* Form::FindControl(std::string_view name) const {
    for (Control* c : controls_)
        if (c->Name() == name)
            return c;
    return nullptr;
}

namespace {
// Depth first: an item is compared before its children, and its whole submenu is searched before
// its next sibling.
MenuItem* FindIn(const std::vector<std::unique_ptr<MenuItem>>& items, std::string_view name) {
    for (const auto& item : items) {
        if (item->Name() == name)
            return item.get();
        if (MenuItem* found = FindIn(item->Items(), name))
            return found;
    }
    return nullptr;
}
} // namespace

MenuItem* Form::FindMenu(std::string_view name) const {
    return FindIn(menus_, name);
}

MenuItem& Form::AddMenu(std::string name, std::string caption) {
    menus_.push_back(std::make_unique<MenuItem>(std::move(name), std::move(caption)));
    // The reference stays good as more menus are added, because the vector holds pointers and only
    // those move.
    return *menus_.back();
}

void Form::RaiseLoad() {
    loaded_ = true;
    Raise(Load);
}

void Form::RaiseUnload() {
    loaded_ = false;
    Raise(Unloaded);
}

} // namespace tavix
