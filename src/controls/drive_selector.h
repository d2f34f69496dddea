#pragma once
// The drive selector: all drives, one of them selected.

#include "controls/control.h"
#include "services/file_system.h"

#include <string>
#include <string_view>
#include <vector>

namespace tavix {

class DriveSelector : public Control {
public:
    // Starts on the process's current drive.
    DriveSelector(std::string name, FileSystem& fs);

    // The designator of the selected drive, in lower case ("c:").
    std::string Drive() const;
    // Selects the drive of `path` (its first two characters). Raises Change when that is another
    // drive. Throws Error(NotFound) for a drive that does not exist.
    void SetDrive(std::string_view path);

    int ListCount() const { return static_cast<int>(drives_.size()); }
    // The entry of drive i: its designator, and for a fixed drive with a label, a blank and the
    // label in brackets ("c: [SYSTEM]").
    std::string List(int i) const;
    const DriveInfo& Info(int i) const { return drives_.at(static_cast<std::size_t>(i)); }
    int ListIndex() const;

    // Re-reads the drives (a disk was inserted or removed). The selected letter stays selected;
    // no Change is raised.
    void RefreshDrives();

    // The user picks entry i.
    void UserChoose(int i);
    Handler Change;

private:
    FileSystem& fs_;
    std::vector<DriveInfo> drives_;
    char letter_;
};

} // namespace tavix
