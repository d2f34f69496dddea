/*
 * Carries a control's state to its widget and the user's gestures back. Attach gives the widget
 * its first look; after that Update stores the state that arrives and either places, shows or
 * hides the widget or calls the kind's Sync. A view that keeps the user's input counts its
 * gestures from Gesture to GesturesThrough and puts off Sync while that count is above zero.
 */
#include "runtime/qt/control_view.h"

#include "runtime/qt/dir_list_view.h"
#include "runtime/qt/drive_selector_view.h"
#include "runtime/qt/file_list_view.h"
#include "runtime/qt/list_box_view.h"
#include "runtime/qt/look.h"
#include "runtime/qt/qt_runtime.h"
#include "runtime/qt/simple_views.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace tavix {

ControlView::ControlView(const ControlPicture& picture, QWidget& widget, const ViewContext& context)
    : look_(picture.look), state_(picture.state), widget_(widget), context_(context) {}

// Sync is virtual and works on members of the kind's own class, so this can run only once those
// are built.
void ControlView::Attach() {
    widget_.setObjectName(QString::fromStdString(look_.name));
    widget_.setFont(FontOf(look_.font));
    // The size comes first: a list scrolls its highlighted entry into view by it.
    ApplyGeometry();
    for (ModelChange change :
         {ModelChange::Content, ModelChange::Selection, ModelChange::Focus, ModelChange::Caption})
        Sync(change);
    widget_.setVisible(state_.visible);
}

void ControlView::Update(ModelChange change, ControlState state) {
    // Replaced even when the change has to wait, so a waiting change is later shown from the
    // newest state.
    state_ = std::move(state);
    switch (change) {
    case ModelChange::Geometry:
        ApplyGeometry();
        break;
    case ModelChange::Visibility:
        widget_.setVisible(state_.visible);
        break;
    default:
        // A kind of change waits only once: three Content changes during one gesture end in a
        // single Sync.
        if (gesturesOnTheirWay_ == 0)
            Sync(change);
        else if (std::find(waiting_.begin(), waiting_.end(), change) == waiting_.end())
            waiting_.push_back(change);
        break;
    }
}

void ControlView::ApplyGeometry() {
    widget_.setGeometry(context_.scale.Rect(state_.bounds));
}

void ControlView::Gesture(std::function<void()> handler) {
    if (!keepsInput_) {
        context_.runtime.Dispatch(context_.window, std::move(handler));
        return;
    }
    ++gesturesOnTheirWay_;
    context_.runtime.Dispatch(context_.window, std::move(handler),
                              [this, alive = QPointer<QWidget>(&widget_)] {
                                  // The widget may be destroyed before the gesture is through; the
                                  // QPointer is then null and the view is not touched.
                                  if (alive)
                                      GesturesThrough();
                              });
}

void ControlView::GesturesThrough() {
    // With two gestures posted, the first one through leaves 1 and returns; the second reaches 0
    // and syncs.
    if (--gesturesOnTheirWay_ > 0)
        return;
    // A choice the model refused changed nothing, and is put back all the same.
    if (std::find(waiting_.begin(), waiting_.end(), ModelChange::Selection) == waiting_.end())
        waiting_.push_back(ModelChange::Selection);
    // The entries first, then what is chosen among them.
    std::sort(waiting_.begin(), waiting_.end());
    // The order is that of ModelChange's enumerators, so rearranging those changes what is synced
    // first.
    for (ModelChange change : waiting_)
        Sync(change);
    waiting_.clear();
}

ControlView* CreateView(const ControlPicture& picture, QWidget& parent,
                        const ViewContext& context) {
    switch (picture.look.kind) {
    case ControlKind::Label:
        return new LabelView(picture, parent, context);
    case ControlKind::Button:
        return new ButtonView(picture, parent, context);
    case ControlKind::TextBox:
        if (picture.look.multiLine)
            return new MultiLineTextView(picture, parent, context);
        return new LineEditView(picture, parent, context);
    case ControlKind::ListBox:
        return new ListBoxView(picture, parent, context);
    case ControlKind::DriveSelector:
        return new DriveSelectorView(picture, parent, context);
    case ControlKind::DirList:
        return new DirListView(picture, parent, context);
    case ControlKind::FileList:
        return new FileListView(picture, parent, context);
    }
    return nullptr;
}

} // namespace tavix
