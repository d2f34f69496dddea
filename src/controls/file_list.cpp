#include "controls/file_list.h"

#include "controls/type_to_find.h"
#include "services/error.h"
#include "text/text.h"

#include <algorithm>

namespace tavix {

FileList::FileList(std::string name, FileSystem& fs, SelectionMode mode, ListScope scope)
    : Control(std::move(name), ControlKind::FileList), fs_(fs), mode_(mode), scope_(scope) {
    path_ = fs_.CurrentDirectory(fs_.CurrentDrive());
    try {
        Read(path_, pattern_);
    } catch (const Error&) {
        // An unreadable start folder lists nothing; the panes report it when they open it.
    }
}

void FileList::Read(std::string_view path, const std::string& pattern) {
    if (IsBareDesignator(path))
        request_ = fs_.CurrentDirectory(path[0]);
    else
        request_.assign(path);
    Listing listing = fs_.ReadDirectory(request_, EntryFilter::Files);
    if (pattern != matchOf_) {
        match_ = FilePattern(pattern);
        matchOf_ = pattern;
    }
    std::vector<std::string_view> names;
    names.reserve(listing.entries.size());
    std::size_t bytes = 0;
    for (const DirEntry& e : listing.entries) {
        if (e.type == EntryType::Directory)
            continue;
        if (scope_ == ListScope::Tree && (e.link || e.type != EntryType::File))
            continue;
        if ((e.hidden && !hidden_) || (e.system && !system_))
            continue;
        if (!match_.Matches(e.name))
            continue;
        names.push_back(e.name);
        bytes += e.name.size();
    }
    SortForListing(names);
    auto sorted = std::make_shared<NameList>();
    sorted->reserve(names.size(), bytes);
    for (std::string_view name : names)
        sorted->push_back(name);
    path_ = std::move(listing.path);
    pattern_ = pattern;
    names_ = std::move(sorted);
    selected_.assign(names_->size(), 0);
    selectedCount_ = 0;
    focus_ = -1;
    anchor_ = 0;
    Notify(ModelChange::Content);
}

void FileList::SetPath(std::string_view path) {
    Read(path, pattern_);
}

void FileList::SetPattern(std::string_view pattern) {
    if (pattern == pattern_)
        return;
    pattern_ = std::string(pattern);
    Read(path_, pattern_);
}

void FileList::Refresh() {
    Read(path_, pattern_);
}

void FileList::CheckIndex(int i) const {
    if (i < 0 || i >= ListCount())
        throw Error(ErrorKind::OutOfRange, Name(), "entry " + std::to_string(i));
}

std::string FileList::List(int i) const {
    CheckIndex(i);
    return std::string((*names_)[static_cast<std::size_t>(i)]);
}

bool FileList::Selected(int i) const {
    CheckIndex(i);
    return selected_[static_cast<std::size_t>(i)] != 0;
}

void FileList::SetSelected(int i, bool selected) {
    CheckIndex(i);
    auto& flag = selected_[static_cast<std::size_t>(i)];
    if ((flag != 0) == selected)
        return;
    if (selected && mode_ == SelectionMode::Single)
        ClearSelection();
    flag = selected ? 1 : 0;
    selectedCount_ += selected ? 1 : -1;
    Notify(ModelChange::Selection);
}

void FileList::SetListIndex(int i) {
    if (i != -1)
        CheckIndex(i);
    if (i == focus_)
        return;
    focus_ = i;
    Notify(ModelChange::Focus);
}

std::string FileList::FileName() const {
    return focus_ >= 0 ? std::string((*names_)[static_cast<std::size_t>(focus_)]) : std::string();
}

void FileList::ClearSelection() {
    if (selectedCount_ == 0)
        return;
    std::fill(selected_.begin(), selected_.end(), 0);
    selectedCount_ = 0;
}

void FileList::SelectRun(int from, int to) {
    ClearSelection();
    if (from > to)
        std::swap(from, to);
    for (int k = from; k <= to; ++k)
        selected_[static_cast<std::size_t>(k)] = 1;
    selectedCount_ = to - from + 1;
}

void FileList::UserClick(int i) {
    CheckIndex(i);
    if (mode_ == SelectionMode::Multi) {
        SetSelected(i, !Selected(i));
    } else {
        SelectRun(i, i);
        anchor_ = i;
        Notify(ModelChange::Selection);
    }
    SetListIndex(i);
    Raise(Click);
}

void FileList::UserShiftClick(int i) {
    CheckIndex(i);
    if (mode_ != SelectionMode::Extended)
        return UserClick(i);
    SelectRun(std::min(anchor_, ListCount() - 1), i);
    Notify(ModelChange::Selection);
    SetListIndex(i);
    Raise(Click);
}

void FileList::UserCtrlClick(int i) {
    CheckIndex(i);
    if (mode_ != SelectionMode::Extended)
        return UserClick(i);
    SetSelected(i, !Selected(i));
    anchor_ = i;
    SetListIndex(i);
    Raise(Click);
}

void FileList::UserDragTo(int i) {
    CheckIndex(i);
    if (mode_ != SelectionMode::Extended || i == focus_)
        return;
    SelectRun(std::min(anchor_, ListCount() - 1), i);
    Notify(ModelChange::Selection);
    SetListIndex(i);
    Raise(Click);
}

void FileList::UserDoubleClick(int i) {
    CheckIndex(i);
    SetListIndex(i);
    Raise(DblClick);
}

void FileList::UserKeyDown(int keyCode, int shift) {
    if (KeyDown)
        KeyDown(keyCode, shift);
    if (ListCount() == 0)
        return;
    int next = focus_;
    switch (keyCode) {
    case kKeyUp:
        next = std::max(0, focus_ - 1);
        break;
    case kKeyDown:
        next = std::min(ListCount() - 1, focus_ + 1);
        break;
    case kKeyHome:
        next = 0;
        break;
    case kKeyEnd:
        next = ListCount() - 1;
        break;
    default:
        return;
    }
    if (mode_ == SelectionMode::Multi) {
        SetListIndex(next);
        return;
    }
    if ((shift & 1) && mode_ == SelectionMode::Extended)
        UserShiftClick(next);
    else
        UserClick(next);
}

void FileList::UserKeyPress(int charCode) {
    if (KeyPress)
        KeyPress(charCode);
    if (charCode == kKeySpace && mode_ == SelectionMode::Multi && focus_ >= 0 &&
        focus_ < ListCount()) {
        SetSelected(focus_, !Selected(focus_));
        Raise(Click);
        return;
    }
    const std::optional<int> found = NextEntryStartingWith(charCode, focus_, 0, ListCount() - 1,
                                                           [this](int i) { return List(i); });
    if (!found)
        return;
    if (mode_ == SelectionMode::Multi)
        SetListIndex(*found);
    else
        UserClick(*found);
}

} // namespace tavix
