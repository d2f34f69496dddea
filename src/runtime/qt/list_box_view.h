#pragma once
// The view of a list box: its entries in order, one of them selected.

#include "controls/list_box.h"
#include "runtime/qt/control_view.h"

#include <QListWidget>

namespace tavix {

class ListBoxView : public QListWidget, public ControlView {
public:
    ListBoxView(ListBox& box, QWidget& parent, const ViewContext& context);

protected:
    void Sync(ModelChange change) override;

private:
    ListBox& box_;
    // True while the widget is being set from the model, whose changes are not gestures.
    bool syncing_ = false;
};

} // namespace tavix
