#include "runtime/qt/model_list.h"

#include <algorithm>

namespace tavix {

void ModelStateDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem shown(option);
    if (index.data(kSelectedRole).toBool())
        shown.state |= QStyle::State_Selected;
    else
        shown.state &= ~QStyle::State_Selected;
    shown.rect.setLeft(shown.rect.left() + index.data(kIndentRole).toInt());
    QStyledItemDelegate::paint(painter, shown, index);
}

void ConfigureModelList(QListView& view, ModelListItems& items) {
    view.setModel(&items);
    view.setItemDelegate(new ModelStateDelegate(&view));
    view.setSelectionMode(QAbstractItemView::NoSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setUniformItemSizes(true);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view.setFocusPolicy(Qt::StrongFocus);
}

int RowForDrag(const QListView& view, QPoint point, int rowCount) {
    if (rowCount == 0)
        return -1;
    const QWidget& port = *view.viewport();
    const QPoint inside(std::clamp(point.x(), 0, port.width() - 1),
                        std::clamp(point.y(), 0, port.height() - 1));
    const QModelIndex at = view.indexAt(inside);
    int row = at.isValid() ? at.row() : rowCount - 1;
    if (point.y() < 0)
        row = std::max(0, row - 1);
    if (point.y() >= port.height())
        row = std::min(rowCount - 1, row + 1);
    return row;
}

int RowsPerPage(const QListView& view) {
    const int rowHeight = std::max(1, view.sizeHintForRow(0));
    return std::max(1, view.viewport()->height() / rowHeight);
}

} // namespace tavix
