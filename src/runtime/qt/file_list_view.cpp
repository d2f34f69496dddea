/*
 * Draws a file list from the state last sent and turns mouse and key events into gestures on the
 * model. FileListItems holds no rows of its own: it reads names and selection flags from the
 * view's state whenever Qt asks. The event handlers change only dragRow_ and pressedRow_;
 * selection and focus come back from the model through Sync.
 */
#include "runtime/qt/file_list_view.h"

#include "runtime/qt/key_codes.h"
#include "runtime/qt/look.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tavix {

int FileListItems::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(Names().size());
}

QVariant FileListItems::data(const QModelIndex& index, int role) const {
    // The state is replaced before Reload runs, so an index from a longer, older listing can still
    // arrive here.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const auto row = static_cast<std::size_t>(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return Shown(Names()[row]);
    case kSelectedRole:
        // The flags run parallel to the names, one for each row.
        return Listing().selected[row] != 0;
    default:
        return {};
    }
}

FileListView::FileListView(const ControlPicture& picture, QWidget& parent,
                           const ViewContext& context)
    : QListView(&parent), ControlView(picture, *this, context),
      files_(static_cast<FileList&>(*picture.control)),
      items_(new FileListItems(ModelState(), this)) {
    // The items refer to the view's state, which Update assigns in place, so the reference stays
    // good from one change to the next.
    ConfigureModelList(*this, *items_);
    ApplyColours(*this, picture.look, {QPalette::Base, QPalette::Text});
    Attach();
}

void FileListView::Sync(ModelChange change) {
    switch (change) {
    case ModelChange::Content:
        // Both row numbers belong to the old listing, so a drag still under way ends here.
        dragRow_ = -1;
        pressedRow_ = -1;
        items_->Reload();
        scrollToTop();
        // The focus row is scrolled to after the jump to the top; the other way round it could end
        // up out of view.
        [[fallthrough]];
    case ModelChange::Focus: {
        const QModelIndex focus = items_->index(Showing<FileListShown>().focus);
        setCurrentIndex(focus);
        // Scrolling to a row just pressed would move another one under the pointer.
        if (focus.isValid() && !PressedAndShown(*this, focus, pressedRow_))
            scrollTo(focus);
        viewport()->update();
        break;
    }
    case ModelChange::Selection:
        // Repainting is enough, because data() reads the new flags as the rows are drawn.
        viewport()->update();
        break;
    default:
        break;
    }
}

void FileListView::RowGesture(int row, std::function<void(FileList&, int)> gesture) {
    const FileListShown& shown = Showing<FileListShown>();
    Gesture([&files = files_, row, path = shown.path,
             name = std::string((*shown.names)[static_cast<std::size_t>(row)]), gesture] {
        if (files.Path() == path && row < files.ListCount() && files.List(row) == name)
            gesture(files, row);
    });
}

int FileListView::PressedRow(const QMouseEvent& event) {
    if (event.button() != Qt::LeftButton)
        return -1;
    const QModelIndex at = indexAt(event.position().toPoint());
    if (!at.isValid())
        return -1;
    dragRow_ = at.row();
    pressedRow_ = at.row();
    return dragRow_;
}

void FileListView::mousePressEvent(QMouseEvent* event) {
    const int pressed = PressedRow(*event);
    if (pressed < 0)
        return;
    const Qt::KeyboardModifiers mods = event->modifiers();
    RowGesture(pressed, [mods](FileList& files, int row) {
        if (mods & Qt::ShiftModifier)
            files.UserShiftClick(row);
        else if (mods & Qt::ControlModifier)
            files.UserCtrlClick(row);
        else
            files.UserClick(row);
    });
}

void FileListView::mouseMoveEvent(QMouseEvent* event) {
    if (dragRow_ < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    const int row = RowForDrag(*this, event->position().toPoint(), items_->rowCount());
    // Only a new row is a gesture: moves over rows 4, 4, 5, 5 and 6 after a press on 4 post two,
    // for 5 and 6.
    if (row < 0 || row == dragRow_)
        return;
    dragRow_ = row;
    // From here the focus may scroll the list as it follows the drag.
    pressedRow_ = -1;
    RowGesture(row, [](FileList& files, int to) { files.UserDragTo(to); });
}

void FileListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragRow_ = -1;
}

// Qt sends the first press of the pair as an ordinary one, so the model has had a click before
// this.
void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
    const int pressed = PressedRow(*event);
    if (pressed >= 0)
        RowGesture(pressed, [](FileList& files, int row) { files.UserDoubleClick(row); });
}

void FileListView::keyPressEvent(QKeyEvent* event) {
    const int keyCode = WindowsKeyCode(event->key());
    const int charCode = CharCode(*event);
    // 0 means no key code and a negative number no character; a key with neither is left to the
    // parent widget.
    if (keyCode == 0 && charCode < 0)
        return event->ignore();
    pressedRow_ = -1;
    if (keyCode != 0) {
        const int shift = ShiftState(event->modifiers());
        Gesture([&files = files_, keyCode, shift] { files.UserKeyDown(keyCode, shift); });
    }
    // A key with both codes posts two gestures, the key down before the character.
    if (charCode >= 0)
        Gesture([&files = files_, charCode] { files.UserKeyPress(charCode); });
}

} // namespace tavix
