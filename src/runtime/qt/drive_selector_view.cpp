#include "runtime/qt/drive_selector_view.h"

#include "runtime/qt/look.h"

#include <QAbstractItemView>

namespace tavix {

QString DriveEntryText(const DriveShown& drive) {
    // A removable drive's letter stands for whatever disk is in it, so it is shown bare.
    QString text = Shown(drive.entry);
    if (drive.info.kind == DriveKind::Fixed && !drive.info.description.empty())
        text += QStringLiteral("  ") + Shown(drive.info.description);
    return text;
}

DriveSelectorView::DriveSelectorView(const ControlPicture& picture, QWidget& parent,
                                     const ViewContext& context)
    : QComboBox(&parent), ControlView(picture, *this, context),
      drives_(static_cast<DriveSelector&>(*picture.control)) {
    ApplyColours(*this, picture.look, {QPalette::Base, QPalette::Text});
    ApplyColours(*this, picture.look, {QPalette::Button, QPalette::ButtonText});
    // The user's choice, not our own setting of the current entry, is a gesture. It names the
    // drive the user saw, wherever the drives' list has it by the time the choice is taken.
    KeepInputWhileGesturing();
    connect(this, &QComboBox::activated, this, [this](int i) {
        Gesture([&drives = drives_, letter = letters_.at(static_cast<std::size_t>(i))] {
            for (int entry = 0; entry < drives.ListCount(); ++entry)
                if (drives.Info(entry).letter == letter)
                    return drives.UserChoose(entry);
        });
    });
    Attach();
}

void DriveSelectorView::Sync(ModelChange change) {
    const DriveSelectorShown& shown = Showing<DriveSelectorShown>();
    if (change == ModelChange::Content) {
        const QSignalBlocker quiet(this);
        clear();
        letters_.clear();
        for (const DriveShown& drive : shown.drives) {
            addItem(DriveEntryText(drive));
            letters_.push_back(drive.info.letter);
        }
        // The box keeps its declared width; the open list is as wide as its longest entry.
        view()->setMinimumWidth(view()->sizeHintForColumn(0) + 2 * view()->frameWidth());
    }
    if (change == ModelChange::Content || change == ModelChange::Selection) {
        const QSignalBlocker quiet(this);
        setCurrentIndex(shown.listIndex);
    }
}

} // namespace tavix
