/*
 * Changes an entry's check mark and adds child entries, which their parent owns.
 */
#include "controls/menu_item.h"

namespace tavix {

void MenuItem::SetChecked(bool checked) {
    // An unchanged mark does not reach the view hook.
    if (checked == checked_)
        return;
    checked_ = checked;
    if (viewHook_)
        viewHook_(ModelChange::Checked);
}

MenuItem& MenuItem::Add(std::string name, std::string caption, std::string shortcut) {
    items_.push_back(
        std::make_unique<MenuItem>(std::move(name), std::move(caption), std::move(shortcut)));
    // Stays valid as siblings are added: the vector holds pointers.
    return *items_.back();
}

} // namespace tavix
