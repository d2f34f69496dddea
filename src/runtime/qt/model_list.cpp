#include "runtime/qt/model_list.h"

#include <QEvent>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace tavix {

bool PressedAndShown(const QListView& view, const QModelIndex& row, int pressedRow) {
    return row.isValid() && row.row() == pressedRow &&
           view.viewport()->rect().intersects(view.visualRect(row));
}

ModelStateDelegate::ModelStateDelegate(QListView& view) : QStyledItemDelegate(&view), view_(view) {
    view.installEventFilter(this);
}

bool ModelStateDelegate::eventFilter(QObject* watched, QEvent* event) {
    // The list itself, never an editor of its rows: the delegate's own filter would take its
    // loss of focus for an editor's and commit it. The list loses the focus also while it is
    // being destroyed, when only its QWidget part remains, so the whole widget, rows included,
    // is repainted through that part alone.
    if (watched == &view_) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            static_cast<QWidget*>(watched)->update();
        return false;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

void ModelStateDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem shown(option);
    const bool selected = index.data(kSelectedRole).toBool();
    if (selected)
        shown.state |= QStyle::State_Selected;
    else
        shown.state &= ~QStyle::State_Selected;
    shown.state &= ~QStyle::State_HasFocus;
    shown.rect.setLeft(shown.rect.left() + index.data(kIndentRole).toInt());
    QStyledItemDelegate::paint(painter, shown, index);
    if (!HasFocusRect(index))
        return;
    // The dotted frame of the row with the focus, whichever way the list got the focus: the
    // style draws one only after the keyboard moved the focus.
    painter->save();
    QPen pen(shown.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    pen.setStyle(Qt::DotLine);
    pen.setCosmetic(true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(shown.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

bool ModelStateDelegate::HasFocusRect(const QModelIndex& index) const {
    if (!view_.hasFocus())
        return false;
    // A list without a focused entry shows the focus on its first row, where the keys begin.
    const QModelIndex current = view_.currentIndex();
    return current.isValid() ? index == current : index.row() == 0;
}

void ConfigureModelList(QListView& view, ModelListItems& items) {
    view.setModel(&items);
    view.setItemDelegate(new ModelStateDelegate(view));
    view.setSelectionMode(QAbstractItemView::NoSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setUniformItemSizes(true);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The view scrolls where its control's view says, never on its own: a row that becomes
    // current under the pointer stays there for the second click of a double click.
    view.setAutoScroll(false);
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
