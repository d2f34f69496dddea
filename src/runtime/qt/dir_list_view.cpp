#include "runtime/qt/dir_list_view.h"

#include "runtime/qt/key_codes.h"
#include "runtime/qt/look.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include <algorithm>

namespace tavix {

namespace {
constexpr float kIndentTwips = 150; // one step of the tree's indentation
} // namespace

DirListItems::DirListItems(const DirList& dirs, int indentStep, QObject* parent)
    : ModelListItems(parent), dirs_(dirs), indentStep_(indentStep) {
    const QStyle& style = *QApplication::style();
    openFolder_ = style.standardIcon(QStyle::SP_DirOpenIcon);
    closedFolder_ = style.standardIcon(QStyle::SP_DirClosedIcon);
}

int DirListItems::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : dirs_.AncestorCount() + dirs_.ListCount();
}

QVariant DirListItems::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    const int ancestors = dirs_.AncestorCount();
    if (!index.isValid() || row >= ancestors + dirs_.ListCount())
        return {};
    const bool ancestor = row < ancestors;
    switch (role) {
    case Qt::DisplayRole:
        return Shown(ancestor ? dirs_.AncestorName(ancestors - row)
                              : dirs_.SubdirName(row - ancestors));
    case Qt::DecorationRole:
        return ancestor ? openFolder_ : closedFolder_;
    case kSelectedRole:
        return EntryOfRow(row) == dirs_.ListIndex();
    case kIndentRole:
        return std::min(row, ancestors) * indentStep_;
    default:
        return {};
    }
}

DirListView::DirListView(DirList& dirs, QWidget& parent, const ViewContext& context)
    : QListView(&parent), ControlView(dirs, *this, context), dirs_(dirs),
      items_(new DirListItems(dirs, context.scale.XPixels(kIndentTwips), this)) {
    ConfigureModelList(*this, *items_);
    ApplyColours(*this, dirs, {QPalette::Base, QPalette::Text});
    Attach();
}

void DirListView::Sync(ModelChange change) {
    if (change == ModelChange::Content) {
        items_->Reload();
        scrollToTop();
    }
    if (change == ModelChange::Content || change == ModelChange::Selection) {
        const QModelIndex highlighted = items_->index(items_->RowOfEntry(dirs_.ListIndex()));
        setCurrentIndex(highlighted);
        scrollTo(highlighted);
        viewport()->update();
    }
}

std::optional<int> DirListView::EntryAt(QPoint point) const {
    const QModelIndex at = indexAt(point);
    if (!at.isValid())
        return std::nullopt;
    return items_->EntryOfRow(at.row());
}

void DirListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (auto entry = EntryAt(event->position().toPoint()))
        Gesture([this, i = *entry] { dirs_.UserHighlight(i); });
}

void DirListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (auto entry = EntryAt(event->position().toPoint()))
        Gesture([this, i = *entry] { dirs_.UserOpen(i); });
}

void DirListView::keyPressEvent(QKeyEvent* event) {
    // The arrows and paging keys move the highlight, as the list's own keyboard handling; every
    // key that types a character, Enter among them, is the program's KeyPress.
    const int first = -dirs_.AncestorCount();
    const int last = dirs_.ListCount() - 1;
    const int now = dirs_.ListIndex();
    std::optional<int> next;
    switch (event->key()) {
    case Qt::Key_Up:
        next = now - 1;
        break;
    case Qt::Key_Down:
        next = now + 1;
        break;
    case Qt::Key_PageUp:
        next = now - RowsPerPage(*this);
        break;
    case Qt::Key_PageDown:
        next = now + RowsPerPage(*this);
        break;
    case Qt::Key_Home:
        next = first;
        break;
    case Qt::Key_End:
        next = last;
        break;
    default:
        break;
    }
    if (next) {
        Gesture([this, i = std::clamp(*next, first, last)] { dirs_.UserHighlight(i); });
        return;
    }
    const int code = CharCode(*event);
    if (code < 0)
        return event->ignore();
    Gesture([this, code] { dirs_.UserKeyPress(code); });
}

} // namespace tavix
