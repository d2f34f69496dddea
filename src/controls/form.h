#pragma once
// A form: a window declared as a table of controls and a menu tree, plus its handlers. The
// runtimes draw it from this declaration; the form itself knows nothing of any toolkit.

#include "controls/control.h"
#include "controls/menu_item.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

class Form {
public:
    Form(std::string name, std::string caption);
    virtual ~Form() = default;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const std::string& Name() const { return name_; }
    const std::string& Caption() const { return caption_; }

    // The window's outer place and size on the screen, in twips.
    Geometry window;
    // Every form has a fixed border: its edges cannot be dragged. The title bar has the
    // minimise and maximise buttons declared here.
    bool minButton = false;
    bool maxButton = false;
    Rgb background = kLightGrey;

    // The client area, in twips, as the runtime last sized it.
    float ClientHeight() const { return clientHeight_; }
    float ClientWidth() const { return clientWidth_; }
    // The runtime sets the client size and raises Resize.
    void UserResize(float height, float width);

    // The keys the form takes before whichever of its controls has the focus: Escape when it
    // has a cancel button, and the command keys it declares.
    std::vector<int> commandKeys;
    std::vector<int> FormKeys() const;
    // The user presses one of those keys while `focused` has the focus (nullptr: none of the
    // form's controls). Escape presses the visible cancel button; a command key raises KeyDown.
    void UserKeyDown(const Control* focused, int keyCode, int shift);
    std::function<void(const Control* focused, int keyCode, int shift)> KeyDown;

    // Controls in declaration order (the order of the form's tables).
    const std::vector<Control*>& Controls() const { return controls_; }
    const std::vector<std::unique_ptr<MenuItem>>& Menus() const { return menus_; }
    Control* FindControl(std::string_view name) const;
    MenuItem* FindMenu(std::string_view name) const;

    bool Loaded() const { return loaded_; }
    // The runtimes call these when the form is loaded (before it is first shown) and unloaded.
    void RaiseLoad();
    void RaiseUnload();

    Handler Load;
    Handler Resize;
    // Tidies the form's state when it is unloaded, so the next Load starts afresh.
    Handler Unloaded;

protected:
    template <class C> C& Declare(C& control) {
        controls_.push_back(&control);
        return control;
    }
    MenuItem& AddMenu(std::string name, std::string caption);

private:
    std::string name_;
    std::string caption_;
    float clientHeight_ = 0;
    float clientWidth_ = 0;
    bool loaded_ = false;
    std::vector<Control*> controls_;
    std::vector<std::unique_ptr<MenuItem>> menus_;
};

} // namespace tavix
