#pragma once
// The file list: the files of one folder that match a pattern, with a selection.

#include "controls/control.h"
#include "controls/keys.h"
#include "controls/list_scope.h"
#include "controls/shared_names.h"
#include "services/file_system.h"
#include "text/file_pattern.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavix {

enum class SelectionMode {
    Single,   // one entry at most
    Multi,    // each click toggles one entry
    Extended, // a click selects one entry; Shift with a click, or a drag, selects a run
};

class FileList : public Control {
public:
    // Starts at the process's current directory with pattern "*.*", Hidden and System false.
    FileList(std::string name, FileSystem& fs, SelectionMode mode,
             ListScope scope = ListScope::Pane);

    const std::string& Path() const { return path_; }
    // Lists a folder (a bare designator: that drive's current directory). Throws, changing
    // nothing, when it cannot be read. Nothing stays selected.
    void SetPath(std::string_view path);
    const std::string& Pattern() const { return pattern_; }
    // Lists the folder again with another pattern; the same pattern re-reads nothing.
    void SetPattern(std::string_view pattern);
    // Whether files with the hidden / system attribute are listed; read at the next listing.
    bool Hidden() const { return hidden_; }
    void SetHidden(bool on) { hidden_ = on; }
    bool System() const { return system_; }
    void SetSystem(bool on) { system_ = on; }

    int ListCount() const { return static_cast<int>(names_->size()); }
    // Throws Error(OutOfRange) outside 0 .. ListCount - 1.
    std::string List(int i) const;
    // Every entry, List(0) first: one list per listing, replaced whole by the next. Work over
    // every entry reads the names here, without a string made for each.
    const SharedNameList& Names() const { return names_; }
    bool Selected(int i) const;
    void SetSelected(int i, bool selected);
    int SelectedCount() const { return selectedCount_; }
    // A flag per entry, 1 where it is selected.
    const std::vector<std::uint8_t>& SelectionFlags() const { return selected_; }

    // The entry with the focus, -1 when none; FileName is its name or "".
    int ListIndex() const { return focus_; }
    void SetListIndex(int i);
    std::string FileName() const;

    // Re-reads the folder; nothing stays selected.
    void Refresh();

    // User gestures. Each click gives the entry the focus and raises Click.
    void UserClick(int i);      // as the selection mode says
    void UserShiftClick(int i); // Extended: the run from the anchor to i
    void UserCtrlClick(int i);  // Extended: toggles i and makes it the anchor
    void UserDragTo(int i);     // Extended: the left button held from the anchor to i
    void UserDoubleClick(int i);
    // KeyDown is raised first; then arrows, Home and End move the focus (Extended selects it).
    void UserKeyDown(int keyCode, int shift);
    // KeyPress is raised first; then Space toggles the focused entry in a Multi list, and a
    // character that can begin a name moves the focus to the next entry it begins (Extended and
    // Single select it, as the arrows do).
    void UserKeyPress(int charCode);

    Handler Click;
    Handler DblClick;
    std::function<void(int)> KeyPress;
    std::function<void(int keyCode, int shift)> KeyDown;

private:
    void Read(std::string_view path, const std::string& pattern);
    void ClearSelection();
    void SelectRun(int from, int to);
    void CheckIndex(int i) const;

    FileSystem& fs_;
    SelectionMode mode_;
    ListScope scope_;
    std::string path_;
    std::string request_; // the path asked for, kept to reuse its room from one reading to the next
    std::string pattern_ = "*.*";
    // The pattern compiled, and the text it was compiled from: a walk sets the path of one list
    // thousands of times with the same pattern.
    FilePattern match_;
    std::string matchOf_ = "*.*";
    bool hidden_ = false;
    bool system_ = false;
    SharedNameList names_ = std::make_shared<const NameList>();
    std::vector<std::uint8_t> selected_;
    int selectedCount_ = 0;
    int focus_ = -1;
    int anchor_ = 0;
};

} // namespace tavix
