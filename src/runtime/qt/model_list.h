#pragma once
// What the directory list and file list views share: a list view whose rows are read, as they
// are drawn, from the state its control model last sent. The selection is the control model's:
// rows are painted selected from it, and the view keeps no selection of its own.

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

namespace tavix {

enum ModelListRole {
    kSelectedRole = Qt::UserRole + 1, // bool: the row is selected in the control model
    kIndentRole,                      // int: pixels the row is moved to the right
};

// Whether `row` is the row the mouse last pressed in `view` (`pressedRow`, -1 for none) and
// still shows there: scrolling to it would move it away from under the second click of a
// double click.
bool PressedAndShown(const QListView& view, const QModelIndex& row, int pressedRow);

// Paints each row as the control model says: selected or not, and indented; and the row with
// the focus framed while the list has the keyboard focus.
class ModelStateDelegate : public QStyledItemDelegate {
public:
    explicit ModelStateDelegate(QListView& view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The row the focus frame is drawn on.
    bool HasFocusRect(const QModelIndex& index) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListView& view_;
};

// An item model whose rows are read from a control model's state on demand.
class ModelListItems : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // The control's entries changed: every row is read afresh.
    void Reload() {
        beginResetModel();
        endResetModel();
    }
};

// Sets up a list view over such a model: one column of rows of one height, no selection and
// no editing of its own, the delegate above.
void ConfigureModelList(QListView& view, ModelListItems& items);

// The row under a point of the viewport while the left button is held: a point above or below
// the viewport gives the row beyond the first or last one shown, so that dragging out of the
// list keeps extending the run.
int RowForDrag(const QListView& view, QPoint point, int rowCount);

// How many rows a page of the viewport holds, at least 1.
int RowsPerPage(const QListView& view);

} // namespace tavix
