#pragma once
// A menu entry: a top-level title, an item, or a submenu holding items.

#include "controls/control.h"

#include <memory>
#include <string>
#include <vector>

namespace tavix {

class MenuItem {
public:
    MenuItem(std::string name, std::string caption, std::string shortcut = {})
        : name_(std::move(name)), caption_(std::move(caption)), shortcut_(std::move(shortcut)) {}
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const std::string& Name() const { return name_; }
    // "&" marks the access key.
    const std::string& Caption() const { return caption_; }
    // "Ctrl+C", or empty.
    const std::string& Shortcut() const { return shortcut_; }

    bool Checked() const { return checked_; }
    void SetChecked(bool checked);

    // Adds a child entry (an item of this menu) and returns it.
    MenuItem& Add(std::string name, std::string caption, std::string shortcut = {});
    const std::vector<std::unique_ptr<MenuItem>>& Items() const { return items_; }

    // A Click of this item ends the program; see Control::endsProgram.
    bool endsProgram = false;

    void UserClick() { Raise(Click); }
    Handler Click;

    void SetViewHook(std::function<void(ModelChange)> hook) { viewHook_ = std::move(hook); }

private:
    std::string name_;
    std::string caption_;
    std::string shortcut_;
    bool checked_ = false;
    std::vector<std::unique_ptr<MenuItem>> items_;
    std::function<void(ModelChange)> viewHook_;
};

} // namespace tavix
