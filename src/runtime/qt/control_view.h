#pragma once
// The base of every control's view: it keeps one widget in step with one control model through
// the states the program thread sends (ControlState), never reading the model itself. Place,
// size, visibility and font follow the declaration and the state; each kind of view adds its
// own part. A view forwards the user's gestures to the model's entry points as events posted
// to the program thread (Gesture).

#include "runtime/qt/pictures.h"
#include "runtime/qt/twips.h"

#include <functional>
#include <vector>

class QWidget;

namespace tavix {

class QtRuntime;

struct ViewContext {
    QtRuntime& runtime;
    WindowId window; // the window the views are in, whose events their gestures are
    TwipsScale scale;
};

class ControlView {
public:
    ControlView(const ControlPicture& picture, QWidget& widget, const ViewContext& context);
    virtual ~ControlView() = default;
    ControlView(const ControlView&) = delete;
    ControlView& operator=(const ControlView&) = delete;

    const ControlLook& Look() const { return look_; }
    // The model's state as last sent.
    const ControlState& ModelState() const { return state_; }
    QWidget& Widget() const { return widget_; }

    // A change of the model, with the state it left the model in.
    void Update(ModelChange change, ControlState state);

protected:
    // Called by each kind of view at the end of its constructor: takes the declared look and the
    // state of the picture.
    void Attach();
    // The kind's own part of a change (content, selection, caption, ...), from ModelState().
    virtual void Sync(ModelChange change) = 0;
    // Places the widget at the model's bounds; a view that sizes itself overrides this.
    virtual void ApplyGeometry();
    // Posts a user gesture on this control: `handler` runs on the program thread.
    void Gesture(std::function<void()> handler);
    // For a view whose widget changes at the user's hand (a text box, a list box, a drive
    // selector): while its gestures are on their way the widget keeps what the user did, and the
    // model's changes wait; once the last is through, the widget shows the model again, also
    // where the model refused the user's choice.
    void KeepInputWhileGesturing() { keepsInput_ = true; }

    // The kind's own part of ModelState().
    template <class Shown> const Shown& Showing() const { return std::get<Shown>(state_.shown); }
    const ViewContext& Context() const { return context_; }

private:
    void GesturesThrough();

    ControlLook look_;
    ControlState state_;
    QWidget& widget_;
    ViewContext context_;
    bool keepsInput_ = false;
    int gesturesOnTheirWay_ = 0;
    std::vector<ModelChange> waiting_;
};

// The view of a control, a child of `parent`; Qt owns it.
ControlView* CreateView(const ControlPicture& picture, QWidget& parent, const ViewContext& context);

} // namespace tavix
