#include "controls/drive_selector.h"

#include "services/error.h"

#include <cctype>

namespace tavix {

DriveSelector::DriveSelector(std::string name, FileSystem& fs)
    : Control(std::move(name), ControlKind::DriveSelector), fs_(fs), drives_(fs.Drives()),
      letter_(fs.CurrentDrive()) {}

std::string DriveSelector::Drive() const {
    return std::string{letter_, ':'};
}

void DriveSelector::SetDrive(std::string_view path) {
    if (path.empty())
        throw Error(ErrorKind::NotFound, std::string(path), "no drive");
    char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
    if (path.size() >= 2 && path[1] != ':')
        throw Error(ErrorKind::NotFound, std::string(path), "no drive designator");
    RefreshDrives();
    bool known = false;
    for (const auto& d : drives_)
        known = known || d.letter == letter;
    if (!known)
        throw Error(ErrorKind::NotFound, std::string(path), "no such drive");
    if (letter == letter_)
        return;
    letter_ = letter;
    Notify(ModelChange::Selection);
    Raise(Change);
}

std::string DriveSelector::List(int i) const {
    const DriveInfo& d = Info(i);
    std::string entry{d.letter, ':'};
    if (d.kind == DriveKind::Fixed && !d.label.empty())
        entry += " [" + d.label + "]";
    return entry;
}

int DriveSelector::ListIndex() const {
    for (std::size_t i = 0; i < drives_.size(); ++i)
        if (drives_[i].letter == letter_)
            return static_cast<int>(i);
    return -1;
}

void DriveSelector::RefreshDrives() {
    auto drives = fs_.Drives();
    if (drives == drives_)
        return;
    drives_ = std::move(drives);
    Notify(ModelChange::Content);
}

void DriveSelector::UserChoose(int i) {
    SetDrive(List(i));
}

} // namespace tavix
