#include "runtime/qt/control_view.h"

#include "controls/dir_list.h"
#include "controls/drive_selector.h"
#include "controls/file_list.h"
#include "controls/list_box.h"
#include "runtime/qt/dir_list_view.h"
#include "runtime/qt/drive_selector_view.h"
#include "runtime/qt/file_list_view.h"
#include "runtime/qt/list_box_view.h"
#include "runtime/qt/look.h"
#include "runtime/qt/qt_dialogs.h"
#include "runtime/qt/simple_views.h"

#include <QWidget>

namespace tavix {

ControlView::ControlView(Control& control, QWidget& widget, const ViewContext& context)
    : control_(control), widget_(widget), context_(context) {}

ControlView::~ControlView() {
    Detach();
}

void ControlView::Detach() {
    if (!attached_)
        return;
    attached_ = false;
    control_.SetViewHook(nullptr);
}

void ControlView::Attach() {
    widget_.setObjectName(QString::fromStdString(control_.Name()));
    widget_.setFont(FontOf(control_.font));
    // The size comes first: a list scrolls its highlighted entry into view by it.
    ApplyGeometry();
    for (ModelChange change :
         {ModelChange::Content, ModelChange::Selection, ModelChange::Focus, ModelChange::Caption})
        Sync(change);
    widget_.setVisible(control_.Visible());
    control_.SetViewHook([this](ModelChange change) { OnChange(change); });
    attached_ = true;
}

void ControlView::OnChange(ModelChange change) {
    switch (change) {
    case ModelChange::Geometry:
        ApplyGeometry();
        break;
    case ModelChange::Visibility:
        widget_.setVisible(control_.Visible());
        break;
    default:
        Sync(change);
        break;
    }
}

void ControlView::ApplyGeometry() {
    widget_.setGeometry(context_.scale.Rect(control_.Bounds()));
}

void ControlView::Gesture(const std::function<void()>& handler) const {
    context_.dialogs.Dispatch(handler);
}

ControlView* CreateView(Control& control, QWidget& parent, const ViewContext& context) {
    switch (control.Kind()) {
    case ControlKind::Label:
        return new LabelView(static_cast<Label&>(control), parent, context);
    case ControlKind::Button:
        return new ButtonView(static_cast<Button&>(control), parent, context);
    case ControlKind::TextBox: {
        auto& box = static_cast<TextBox&>(control);
        if (box.multiLine)
            return new MultiLineTextView(box, parent, context);
        return new LineEditView(box, parent, context);
    }
    case ControlKind::ListBox:
        return new ListBoxView(static_cast<ListBox&>(control), parent, context);
    case ControlKind::DriveSelector:
        return new DriveSelectorView(static_cast<DriveSelector&>(control), parent, context);
    case ControlKind::DirList:
        return new DirListView(static_cast<DirList&>(control), parent, context);
    case ControlKind::FileList:
        return new FileListView(static_cast<FileList&>(control), parent, context);
    }
    return nullptr;
}

} // namespace tavix
