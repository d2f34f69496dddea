#pragma once
// Form3, the Disk Copy dialog.

#include "app/start.h"
#include "platform/form.h"

namespace tavix {

class Form3 : public Form {
public:
    Form3(FileSystem& fs, Dialogs& dialogs, Start& start);

    // The removable drives changed: the list of drives follows.
    void DrivesChanged();

private:
    FileSystem& fs_;
    Dialogs& dialogs_;
    Start& start_;
};

} // namespace tavix
