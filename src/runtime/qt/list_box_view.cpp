#include "runtime/qt/list_box_view.h"

#include "runtime/qt/look.h"

namespace tavix {

ListBoxView::ListBoxView(ListBox& box, QWidget& parent, const ViewContext& context)
    : QListWidget(&parent), ControlView(box, *this, context), box_(box) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    ApplyColours(*this, box, {QPalette::Base, QPalette::Text});
    // A click or an arrow key that selects another entry is the user's choice.
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (syncing_ || row < 0)
            return;
        Gesture([this, row] { box_.UserSelect(row); });
        Sync(ModelChange::Selection);
    });
    Attach();
}

void ListBoxView::Sync(ModelChange change) {
    syncing_ = true;
    if (change == ModelChange::Content) {
        clear();
        for (int i = 0; i < box_.ListCount(); ++i)
            addItem(Shown(box_.List(i)));
    }
    if (change == ModelChange::Content || change == ModelChange::Selection) {
        setCurrentRow(box_.ListIndex());
        if (box_.ListIndex() < 0)
            clearSelection();
    }
    syncing_ = false;
}

} // namespace tavix
