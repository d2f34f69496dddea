#pragma once
// The base of every control's view: it keeps one widget in step with one control model through
// the model's view hook. Place, size, visibility and font follow the declaration; each kind of
// view adds its own state. A view forwards the user's gestures to the model's entry points,
// always through QtDialogs::Dispatch.

#include "controls/control.h"
#include "runtime/qt/twips.h"

#include <functional>

class QWidget;

namespace tavix {

class QtDialogs;

struct ViewContext {
    QtDialogs& dialogs;
    TwipsScale scale;
};

class ControlView {
public:
    ControlView(Control& control, QWidget& widget, const ViewContext& context);
    virtual ~ControlView();
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    Control& Model() const { return control_; }
    QWidget& Widget() const { return widget_; }
    // Stops following the model: the window is going away while the model stays.
    void Detach();

protected:
    // Called by each kind of view at the end of its constructor: takes the declared look and the
    // model's present state, then follows the model.
    void Attach();
    // The kind's own part of a change (content, selection, caption, ...).
    virtual void Sync(ModelChange change) = 0;
    // Places the widget at the model's bounds; a view that sizes itself overrides this.
    virtual void ApplyGeometry();
    // Dispatches a user gesture on this control.
    void Gesture(const std::function<void()>& handler) const;

    const ViewContext& Context() const { return context_; }

private:
    void OnChange(ModelChange change);

    Control& control_;
    QWidget& widget_;
    ViewContext context_;
    bool attached_ = false;
};

// The view of a control, a child of `parent`; Qt owns it.
ControlView* CreateView(Control& control, QWidget& parent, const ViewContext& context);

} // namespace tavix
