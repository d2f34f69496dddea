/*
 * Holds the entries and the one selected index, and notifies of Content or Selection only after
 * the fields have changed.
 */
#include "controls/list_box.h"

#include "services/error.h"

namespace tavix {

namespace {
void CheckIndex(int i, int count, const std::string& name) {
    if (i < 0 || i >= count)
        throw Error(ErrorKind::OutOfRange, name, "list index " + std::to_string(i));
}
} // namespace

void ListBox::Clear() {
    if (items_.empty() && listIndex_ == -1)
        return;
    // The selection goes with the entries, so listIndex_ never points past the end; Click is not
    // raised.
    items_.clear();
    listIndex_ = -1;
    Notify(ModelChange::Content);
}

void ListBox::AddItem(std::string text) {
    items_.push_back(std::move(text));
    Notify(ModelChange::Content);
}

const std::string& ListBox::List(int i) const {
    CheckIndex(i, ListCount(), Name());
    return items_[static_cast<std::size_t>(i)];
}

void ListBox::SetListIndex(int i) {
    // -1 means no selection and skips the range check.
    if (i != -1)
        CheckIndex(i, ListCount(), Name());
    if (i == listIndex_)
        return;
    listIndex_ = i;
    Notify(ModelChange::Selection);
}

// Click is raised even when entry i was already selected; an index out of range throws before it.
void ListBox::UserSelect(int i) {
    SetListIndex(i);
    Raise(Click);
}

} // namespace tavix
