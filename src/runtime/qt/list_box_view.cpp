#include "runtime/qt/list_box_view.h"

#include "runtime/qt/look.h"

namespace tavix {

ListBoxView::ListBoxView(const ControlPicture& picture, QWidget& parent, const ViewContext& context)
    : QListWidget(&parent), ControlView(picture, *this, context),
      box_(static_cast<ListBox&>(*picture.control)) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    ApplyColours(*this, picture.look, {QPalette::Base, QPalette::Text});
    KeepInputWhileGesturing();
    // A click or an arrow key that selects another entry is the user's choice. It is the entry
    // the user saw there; one the list no longer holds at that place is chosen no more.
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (syncing_ || row < 0)
            return;
        Gesture([&box = box_, row, seen = items_.at(static_cast<std::size_t>(row))] {
            if (row < box.ListCount() && box.List(row) == seen)
                box.UserSelect(row);
        });
    });
    Attach();
}

void ListBoxView::Sync(ModelChange change) {
    const ListBoxShown& shown = Showing<ListBoxShown>();
    syncing_ = true;
    if (change == ModelChange::Content) {
        items_ = shown.items;
        clear();
        for (const std::string& item : items_)
            addItem(Shown(item));
    }
    if (change == ModelChange::Content || change == ModelChange::Selection) {
        setCurrentRow(shown.listIndex);
        if (shown.listIndex < 0)
            clearSelection();
    }
    syncing_ = false;
}

} // namespace tavix
