#pragma once
// The view of a directory list, drawn as the classic one: the open folder's ancestors from the
// drive's root down, each an open folder indented one step more, then its subfolders as closed
// folders one step further in. A click highlights an entry, a double click opens it.

#include "controls/dir_list.h"
#include "runtime/qt/control_view.h"
#include "runtime/qt/model_list.h"

#include <QIcon>

#include <functional>
#include <optional>

namespace tavix {

// Rows: the entries -AncestorCount .. -1 (root first, the open folder last), then the
// subfolders 0 .. ListCount - 1. So the model's entry of a row is row - AncestorCount.
class DirListItems : public ModelListItems {
public:
    // `state` is the view's, the directory list's as last sent.
    DirListItems(const ControlState& state, int indentStep, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int EntryOfRow(int row) const { return row - AncestorCount(); }
    int RowOfEntry(int entry) const { return entry + AncestorCount(); }

private:
    const DirListShown& Listing() const { return std::get<DirListShown>(state_.shown); }
    int AncestorCount() const { return static_cast<int>(Listing().ancestors.size()); }

    const ControlState& state_;
    int indentStep_;
    QIcon openFolder_;
    QIcon closedFolder_;
};

class DirListView : public QListView, public ControlView {
public:
    DirListView(const ControlPicture& picture, QWidget& parent, const ViewContext& context);

protected:
    void Sync(ModelChange change) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* /*event*/) override {}
    void mouseReleaseEvent(QMouseEvent* /*event*/) override {}
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Posts a gesture aimed at the entry under a point, if any: it reaches the model only while
    // the list still shows the same folder and, for a subfolder, the same one at that place.
    void EntryGesture(QPoint point, std::function<void(DirList&, int)> gesture);

    DirList& dirs_; // reached only inside gestures, on the program thread
    DirListItems* items_;
    // The row the mouse last pressed, -1 after a key or a new listing: showing it highlighted
    // scrolls nothing while it is on the screen (PressedAndShown).
    int pressedRow_ = -1;
};

} // namespace tavix
