#pragma once
// The menu bar of a form, built from its menu tree: top-level titles with their access keys,
// titles without a caption as inert gaps, submenus, items with their shortcuts (window-wide)
// and check marks that follow the items' Checked.

#include "runtime/qt/control_view.h"
#include "runtime/qt/pictures.h"

#include <map>
#include <vector>

class QMenuBar;
class QMenu;
class QAction;

namespace tavix {

// The property that marks a menu item's action whose Click ends the program.
inline constexpr const char* kEndsProgramProperty = "tavixEndsProgram";

class MenuBarView {
public:
    MenuBarView(const std::vector<MenuPicture>& titles, QMenuBar& bar, const ViewContext& context);
    MenuBarView(const MenuBarView&) = delete;
    MenuBarView& operator=(const MenuBarView&) = delete;

    // An item's Checked changed.
    void Update(const MenuItem& item, bool checked);

private:
    void AddItem(const MenuPicture& item, QMenu& menu);
    void Follow(const MenuPicture& item, QAction& action);
    // Shows a check mark on the item's action only while the item is checked.
    void ShowChecked(const MenuItem& item) const;

    const ViewContext& context_;
    struct Followed {
        QAction* action;
        bool checked;
    };
    std::map<const MenuItem*, Followed> followed_;
};

} // namespace tavix
