#pragma once
// The menu bar of a form, built from its menu tree: top-level titles with their access keys,
// titles without a caption as inert gaps, submenus, items with their shortcuts (window-wide)
// and check marks that follow the items' Checked.

#include "controls/form.h"

#include <vector>

class QMenuBar;
class QMenu;
class QAction;

namespace tavix {

class QtDialogs;

class MenuBarView {
public:
    MenuBarView(Form& form, QMenuBar& bar, QtDialogs& dialogs);
    ~MenuBarView();
    MenuBarView(const MenuBarView&) = delete;
    MenuBarView& operator=(const MenuBarView&) = delete;

    // Stops following the menu items: the window is going away while the form stays.
    void Detach();

private:
    void AddItem(MenuItem& item, QMenu& menu);
    void Follow(MenuItem& item, QAction& action);

    QtDialogs& dialogs_;
    std::vector<MenuItem*> followed_;
};

} // namespace tavix
