#include "runtime/qt/file_list_view.h"

#include "runtime/qt/key_codes.h"
#include "runtime/qt/look.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tavix {

int FileListItems::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : files_.ListCount();
}

QVariant FileListItems::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= files_.ListCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return Shown(files_.List(index.row()));
    case kSelectedRole:
        return files_.Selected(index.row());
    default:
        return {};
    }
}

FileListView::FileListView(FileList& files, QWidget& parent, const ViewContext& context)
    : QListView(&parent), ControlView(files, *this, context), files_(files),
      items_(new FileListItems(files, this)) {
    ConfigureModelList(*this, *items_);
    ApplyColours(*this, files, {QPalette::Base, QPalette::Text});
    Attach();
}

void FileListView::Sync(ModelChange change) {
    switch (change) {
    case ModelChange::Content:
        dragRow_ = -1;
        items_->Reload();
        scrollToTop();
        [[fallthrough]];
    case ModelChange::Focus: {
        const QModelIndex focus = items_->index(files_.ListIndex());
        setCurrentIndex(focus);
        if (focus.isValid())
            scrollTo(focus);
        viewport()->update();
        break;
    }
    case ModelChange::Selection:
        viewport()->update();
        break;
    default:
        break;
    }
}

void FileListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid())
        return;
    const int row = at.row();
    dragRow_ = row;
    const Qt::KeyboardModifiers mods = event->modifiers();
    Gesture([this, row, mods] {
        if (mods & Qt::ShiftModifier)
            files_.UserShiftClick(row);
        else if (mods & Qt::ControlModifier)
            files_.UserCtrlClick(row);
        else
            files_.UserClick(row);
    });
}

void FileListView::mouseMoveEvent(QMouseEvent* event) {
    if (dragRow_ < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const int row = RowForDrag(*this, event->position().toPoint(), files_.ListCount());
    if (row < 0 || row == dragRow_)
        return;
    dragRow_ = row;
    Gesture([this, row] { files_.UserDragTo(row); });
}

void FileListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragRow_ = -1;
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex at = indexAt(event->position().toPoint());
    if (!at.isValid())
        return;
    dragRow_ = at.row();
    Gesture([this, row = at.row()] { files_.UserDoubleClick(row); });
}

void FileListView::keyPressEvent(QKeyEvent* event) {
    const int keyCode = WindowsKeyCode(event->key());
    const int charCode = CharCode(*event);
    if (keyCode == 0 && charCode < 0)
        return event->ignore();
    if (keyCode != 0) {
        const int shift = ShiftState(event->modifiers());
        Gesture([this, keyCode, shift] { files_.UserKeyDown(keyCode, shift); });
    }
    if (charCode >= 0)
        Gesture([this, charCode] { files_.UserKeyPress(charCode); });
}

} // namespace tavix
