#pragma once
// The view of a directory list, drawn as the classic one: the open folder's ancestors from the
// drive's root down, each an open folder indented one step more, then its subfolders as closed
// folders one step further in. A click highlights an entry, a double click opens it.

#include "controls/dir_list.h"
#include "runtime/qt/control_view.h"
#include "runtime/qt/model_list.h"

#include <QIcon>

#include <optional>

namespace tavix {

// Rows: the entries -AncestorCount .. -1 (root first, the open folder last), then the
// subfolders 0 .. ListCount - 1. So the model's entry of a row is row - AncestorCount.
class DirListItems : public ModelListItems {
public:
    DirListItems(const DirList& dirs, int indentStep, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    int EntryOfRow(int row) const { return row - dirs_.AncestorCount(); }
    int RowOfEntry(int entry) const { return entry + dirs_.AncestorCount(); }

private:
    const DirList& dirs_;
    int indentStep_;
    QIcon openFolder_;
    QIcon closedFolder_;
};

class DirListView : public QListView, public ControlView {
public:
    DirListView(DirList& dirs, QWidget& parent, const ViewContext& context);

protected:
    void Sync(ModelChange change) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* /*event*/) override {}
    void mouseReleaseEvent(QMouseEvent* /*event*/) override {}
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The model's entry at a point, or nothing (the point is below the last row).
    std::optional<int> EntryAt(QPoint point) const;

    DirList& dirs_;
    DirListItems* items_;
};

} // namespace tavix
