#include "runtime/qt/drive_selector_view.h"

#include "runtime/qt/look.h"

#include <QAbstractItemView>

namespace tavix {

QString DriveEntryText(const DriveSelector& drives, int i) {
    // A removable drive's letter stands for whatever disk is in it, so it is shown bare.
    QString text = Shown(drives.List(i));
    const DriveInfo& drive = drives.Info(i);
    if (drive.kind == DriveKind::Fixed && !drive.description.empty())
        text += QStringLiteral("  ") + Shown(drive.description);
    return text;
}

DriveSelectorView::DriveSelectorView(DriveSelector& drives, QWidget& parent,
                                     const ViewContext& context)
    : QComboBox(&parent), ControlView(drives, *this, context), drives_(drives) {
    ApplyColours(*this, drives, {QPalette::Base, QPalette::Text});
    ApplyColours(*this, drives, {QPalette::Button, QPalette::ButtonText});
    // The user's choice, not our own setting of the current entry, is a gesture.
    connect(this, &QComboBox::activated, this, [this](int i) {
        Gesture([this, i] { drives_.UserChoose(i); });
        // A drive that cannot be read puts the selector back where the model is.
        Sync(ModelChange::Selection);
    });
    Attach();
}

void DriveSelectorView::Sync(ModelChange change) {
    if (change == ModelChange::Content) {
        const QSignalBlocker quiet(this);
        clear();
        for (int i = 0; i < drives_.ListCount(); ++i)
            addItem(DriveEntryText(drives_, i));
        // The box keeps its declared width; the open list is as wide as its longest entry.
        view()->setMinimumWidth(view()->sizeHintForColumn(0) + 2 * view()->frameWidth());
    }
    if (change == ModelChange::Content || change == ModelChange::Selection) {
        const QSignalBlocker quiet(this);
        setCurrentIndex(drives_.ListIndex());
    }
}

} // namespace tavix
