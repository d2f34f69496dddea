#pragma once
// The whole program without a toolkit: the four forms, with every command bound to its
// controls. Both runtimes (the Qt window and the headless driver) create one Program over
// their own services.

#include "app/start.h"
#include "dialogs/about_form.h"
#include "dialogs/notes_form.h"
#include "diskcopy/disk_copy_form.h"

#include <string_view>
#include <vector>

namespace tavix {

class Program {
public:
    Program(FileSystem& fs, Dialogs& dialogs);

    Start& Main() { return start_; }
    Form1& About() { return about_; }
    Form2& Notes() { return notes_; }
    Form3& DiskCopy() { return diskCopy_; }
    // The progress of the command at work, for a runtime's progress window and its question
    // before it exits: it may keep the reference for another thread (services/work_progress.h).
    WorkProgress& Progress() { return start_.Fs().Progress(); }

    // Start first, then Form1, Form2, Form3.
    std::vector<Form*> Forms();
    Form* FindForm(std::string_view name);

    // The runtime calls this when the mount table changed (a disk was inserted or removed):
    // every drive selector re-reads the drives, and Disk Copy's list of removable drives
    // follows.
    void DrivesChanged();

private:
    Start start_;
    Form1 about_;
    Form2 notes_;
    Form3 diskCopy_;
};

} // namespace tavix
