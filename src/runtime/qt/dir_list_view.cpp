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

// The keys that move the highlight, as the list's own keyboard handling does.
enum class HighlightMove { Up, Down, PageUp, PageDown, Home, End };

std::optional<HighlightMove> MoveOfKey(int key) {
    switch (key) {
    case Qt::Key_Up:
        return HighlightMove::Up;
    case Qt::Key_Down:
        return HighlightMove::Down;
    case Qt::Key_PageUp:
        return HighlightMove::PageUp;
    case Qt::Key_PageDown:
        return HighlightMove::PageDown;
    case Qt::Key_Home:
        return HighlightMove::Home;
    case Qt::Key_End:
        return HighlightMove::End;
    default:
        return std::nullopt;
    }
}

// The entry a move highlights, from the one highlighted when the move is taken; a page is
// `page` rows.
int Highlighted(const DirList& dirs, HighlightMove move, int page) {
    const int first = -dirs.AncestorCount();
    const int last = dirs.ListCount() - 1;
    const int now = dirs.ListIndex();
    int next = now;
    switch (move) {
    case HighlightMove::Up:
        next = now - 1;
        break;
    case HighlightMove::Down:
        next = now + 1;
        break;
    case HighlightMove::PageUp:
        next = now - page;
        break;
    case HighlightMove::PageDown:
        next = now + page;
        break;
    case HighlightMove::Home:
        next = first;
        break;
    case HighlightMove::End:
        next = last;
        break;
    }
    return std::clamp(next, first, last);
}

} // namespace

DirListItems::DirListItems(const ControlState& state, int indentStep, QObject* parent)
    : ModelListItems(parent), state_(state), indentStep_(indentStep) {
    const QStyle& style = *QApplication::style();
    openFolder_ = style.standardIcon(QStyle::SP_DirOpenIcon);
    closedFolder_ = style.standardIcon(QStyle::SP_DirClosedIcon);
}

int DirListItems::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : AncestorCount() + static_cast<int>(Listing().subdirs->size());
}

QVariant DirListItems::data(const QModelIndex& index, int role) const {
    const int row = index.row();
    const int ancestors = AncestorCount();
    if (!index.isValid() || row >= rowCount())
        return {};
    const bool ancestor = row < ancestors;
    switch (role) {
    case Qt::DisplayRole:
        return Shown(ancestor ? Listing().ancestors[static_cast<std::size_t>(row)]
                              : (*Listing().subdirs)[static_cast<std::size_t>(row - ancestors)]);
    case Qt::DecorationRole:
        return ancestor ? openFolder_ : closedFolder_;
    case kSelectedRole:
        return EntryOfRow(row) == Listing().listIndex;
    case kIndentRole:
        return std::min(row, ancestors) * indentStep_;
    default:
        return {};
    }
}

DirListView::DirListView(const ControlPicture& picture, QWidget& parent, const ViewContext& context)
    : QListView(&parent), ControlView(picture, *this, context),
      dirs_(static_cast<DirList&>(*picture.control)),
      items_(new DirListItems(ModelState(), context.scale.XPixels(kIndentTwips), this)) {
    ConfigureModelList(*this, *items_);
    ApplyColours(*this, picture.look, {QPalette::Base, QPalette::Text});
    Attach();
    // Folder icons as high as the names, whatever size the desktop's icon theme draws them at.
    const int side = fontMetrics().height();
    setIconSize(QSize(side, side));
}

void DirListView::Sync(ModelChange change) {
    if (change == ModelChange::Content) {
        items_->Reload();
        pressedRow_ = -1;
        // The open folder on top, its first subfolders under it; the ancestors above it are a
        // scroll away when the list cannot hold them all.
        scrollTo(items_->index(items_->RowOfEntry(-1)), PositionAtTop);
    }
    if (change == ModelChange::Content || change == ModelChange::Selection) {
        const QModelIndex highlighted =
            items_->index(items_->RowOfEntry(Showing<DirListShown>().listIndex));
        setCurrentIndex(highlighted);
        if (!PressedAndShown(*this, highlighted, pressedRow_))
            scrollTo(highlighted);
        viewport()->update();
    }
}

void DirListView::EntryGesture(QPoint point, std::function<void(DirList&, int)> gesture) {
    const QModelIndex at = indexAt(point);
    if (!at.isValid())
        return;
    pressedRow_ = at.row();
    const DirListShown& shown = Showing<DirListShown>();
    const int entry = items_->EntryOfRow(at.row());
    const std::string subdir =
        entry >= 0 ? (*shown.subdirs)[static_cast<std::size_t>(entry)] : std::string();
    Gesture([&dirs = dirs_, entry, path = shown.path, subdir, gesture] {
        if (dirs.Path() != path)
            return;
        if (entry >= 0 && (entry >= dirs.ListCount() || dirs.SubdirName(entry) != subdir))
            return;
        gesture(dirs, entry);
    });
}

void DirListView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    EntryGesture(event->position().toPoint(),
                 [](DirList& dirs, int entry) { dirs.UserHighlight(entry); });
}

void DirListView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    EntryGesture(event->position().toPoint(),
                 [](DirList& dirs, int entry) { dirs.UserOpen(entry); });
}

void DirListView::keyPressEvent(QKeyEvent* event) {
    // The arrows and paging keys move the highlight, from where it is when the key is taken;
    // every key that types a character, Enter among them, is the program's KeyPress.
    pressedRow_ = -1;
    if (const std::optional<HighlightMove> move = MoveOfKey(event->key())) {
        Gesture([&dirs = dirs_, move = *move, page = RowsPerPage(*this)] {
            dirs.UserHighlight(Highlighted(dirs, move, page));
        });
        return;
    }
    const int code = CharCode(*event);
    if (code < 0)
        return event->ignore();
    Gesture([&dirs = dirs_, code] { dirs.UserKeyPress(code); });
}

} // namespace tavix
