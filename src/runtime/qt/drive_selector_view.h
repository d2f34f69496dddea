#pragma once
// The view of a drive selector: a drop-down list of the drives, each shown by its designator
// (with its label) and where it is on this machine.

#include "controls/drive_selector.h"
#include "runtime/qt/control_view.h"

#include <QComboBox>

namespace tavix {

// The text of entry i: the model's entry, then for a fixed drive what it is on the host.
QString DriveEntryText(const DriveSelector& drives, int i);

class DriveSelectorView : public QComboBox, public ControlView {
public:
    DriveSelectorView(DriveSelector& drives, QWidget& parent, const ViewContext& context);

protected:
    void Sync(ModelChange change) override;

private:
    DriveSelector& drives_;
};

} // namespace tavix
