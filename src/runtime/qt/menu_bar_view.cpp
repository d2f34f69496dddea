#include "runtime/qt/menu_bar_view.h"

#include "runtime/qt/look.h"
#include "runtime/qt/qt_runtime.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tavix {

namespace {
// A title without a caption holds its place in the bar as a blank that does nothing.
constexpr std::string_view kGapText = "   ";
} // namespace

MenuBarView::MenuBarView(const std::vector<MenuPicture>& titles, QMenuBar& bar,
                         const ViewContext& context)
    : context_(context) {
    for (const MenuPicture& title : titles) {
        if (title.caption.empty()) {
            bar.addAction(QString::fromLatin1(kGapText))->setEnabled(false);
        } else if (title.items.empty()) {
            Follow(title, *bar.addAction(Shown(title.caption)));
        } else {
            QMenu& menu = *bar.addMenu(Shown(title.caption));
            for (const MenuPicture& item : title.items)
                AddItem(item, menu);
        }
    }
}

void MenuBarView::AddItem(const MenuPicture& item, QMenu& menu) {
    if (!item.items.empty()) {
        QMenu& submenu = *menu.addMenu(Shown(item.caption));
        for (const MenuPicture& child : item.items)
            AddItem(child, submenu);
        return;
    }
    QAction& action = *menu.addAction(Shown(item.caption));
    if (!item.shortcut.empty()) {
        // Window-wide, so that the keys work whichever control has the focus.
        action.setShortcut(
            QKeySequence(QString::fromStdString(item.shortcut), QKeySequence::PortableText));
        action.setShortcutContext(Qt::WindowShortcut);
    }
    // The progress window takes these too (ProgressWindow), so that the user can end the
    // program by its keys also while that window has the focus.
    action.setProperty(kEndsProgramProperty, item.endsProgram);
    Follow(item, action);
}

void MenuBarView::Follow(const MenuPicture& item, QAction& action) {
    followed_[item.item] = {&action, item.checked};
    ShowChecked(*item.item);
    QObject::connect(
        &action, &QAction::triggered, &action, [this, model = item.item, ends = item.endsProgram] {
            if (ends)
                context_.runtime.DispatchEnding(context_.window, [model] { model->UserClick(); });
            else
                context_.runtime.Dispatch(context_.window, [model] { model->UserClick(); });
            // Qt's own toggling on a click is put back: the item's Click handler decides.
            ShowChecked(*model);
        });
}

void MenuBarView::Update(const MenuItem& item, bool checked) {
    auto it = followed_.find(&item);
    if (it == followed_.end())
        return;
    it->second.checked = checked;
    ShowChecked(item);
}

void MenuBarView::ShowChecked(const MenuItem& item) const {
    const Followed& followed = followed_.at(&item);
    followed.action->setCheckable(followed.checked);
    followed.action->setChecked(followed.checked);
}

} // namespace tavix
