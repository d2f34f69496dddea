#pragma once
// The view of a drive selector: a drop-down list of the drives, each shown by its designator
// (with its label) and where it is on this machine.

#include "controls/drive_selector.h"
#include "runtime/qt/control_view.h"

#include <QComboBox>

#include <vector>

namespace tavix {

// The text of a drive's entry: the model's entry, then for a fixed drive what it is on the host.
QString DriveEntryText(const DriveShown& drive);

class DriveSelectorView : public QComboBox, public ControlView {
public:
    DriveSelectorView(const ControlPicture& picture, QWidget& parent, const ViewContext& context);

protected:
    void Sync(ModelChange change) override;

private:
    DriveSelector& drives_; // reached only inside gestures, on the program thread
    // The letters of the entries the widget shows, which may be older than State() while a
    // gesture is on its way.
    std::vector<char> letters_;
};

} // namespace tavix
