#pragma once
// The view of a list box: its entries in order, one of them selected.

#include "controls/list_box.h"
#include "runtime/qt/control_view.h"

#include <QListWidget>

namespace tavix {

class ListBoxView : public QListWidget, public ControlView {
public:
    ListBoxView(const ControlPicture& picture, QWidget& parent, const ViewContext& context);

protected:
    void Sync(ModelChange change) override;

private:
    ListBox& box_; // reached only inside gestures, on the program thread
    // The entries the widget shows, which may be older than State() while a gesture is on its
    // way.
    std::vector<std::string> items_;
    // True while the widget is being set from the model, whose changes are not gestures.
    bool syncing_ = false;
};

} // namespace tavix
