#include "runtime/qt/menu_bar_view.h"

#include "runtime/qt/look.h"
#include "runtime/qt/qt_dialogs.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace tavix {

namespace {
// A title without a caption holds its place in the bar as a blank that does nothing.
constexpr std::string_view kGapText = "   ";
} // namespace

MenuBarView::MenuBarView(Form& form, QMenuBar& bar, QtDialogs& dialogs) : dialogs_(dialogs) {
    for (const auto& title : form.Menus()) {
        if (title->Caption().empty()) {
            bar.addAction(Shown(kGapText))->setEnabled(false);
        } else if (title->Items().empty()) {
            Follow(*title, *bar.addAction(Shown(title->Caption())));
        } else {
            QMenu& menu = *bar.addMenu(Shown(title->Caption()));
            for (const auto& item : title->Items())
                AddItem(*item, menu);
        }
    }
}

MenuBarView::~MenuBarView() {
    Detach();
}

void MenuBarView::Detach() {
    for (MenuItem* item : followed_)
        item->SetViewHook(nullptr);
    followed_.clear();
}

void MenuBarView::AddItem(MenuItem& item, QMenu& menu) {
    if (!item.Items().empty()) {
        QMenu& submenu = *menu.addMenu(Shown(item.Caption()));
        for (const auto& child : item.Items())
            AddItem(*child, submenu);
        return;
    }
    QAction& action = *menu.addAction(Shown(item.Caption()));
    if (!item.Shortcut().empty()) {
        // Window-wide, so that the keys work whichever control has the focus.
        action.setShortcut(
            QKeySequence(QString::fromStdString(item.Shortcut()), QKeySequence::PortableText));
        action.setShortcutContext(Qt::WindowShortcut);
    }
    Follow(item, action);
}

void MenuBarView::Follow(MenuItem& item, QAction& action) {
    // An item shows a check mark only while it is checked; Qt's own toggling on a click is put
    // back to the item's state, which its Click handler decides.
    auto show = [&item, &action] {
        action.setCheckable(item.Checked());
        action.setChecked(item.Checked());
    };
    show();
    item.SetViewHook([show](ModelChange change) {
        if (change == ModelChange::Checked)
            show();
    });
    followed_.push_back(&item);
    QObject::connect(&action, &QAction::triggered, &action, [this, &item, show] {
        dialogs_.Dispatch([&item] { item.UserClick(); });
        show();
    });
}

} // namespace tavix
