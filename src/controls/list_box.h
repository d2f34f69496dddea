#pragma once
// A list box: the removable drives and number of copies of Disk Copy, and the scratch lists of
// the folder-tree routines. Entries keep the order in which they were added.

#include "controls/control.h"

#include <string>
#include <vector>

namespace tavix {

class ListBox : public Control {
public:
    explicit ListBox(std::string name) : Control(std::move(name), ControlKind::ListBox) {}

    void Clear();
    void AddItem(std::string text);
    int ListCount() const { return static_cast<int>(items_.size()); }
    // Throws Error(OutOfRange) outside 0 .. ListCount - 1.
    const std::string& List(int i) const;
    // One selection at most: the selected entry, -1 when none.
    int ListIndex() const { return listIndex_; }
    void SetListIndex(int i);
    bool Selected(int i) const { return i == listIndex_; }

    // The user clicks entry i.
    void UserSelect(int i);
    Handler Click;

private:
    std::vector<std::string> items_;
    int listIndex_ = -1;
};

} // namespace tavix
