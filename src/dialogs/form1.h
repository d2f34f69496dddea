#pragma once
// Form1, the About dialog.

#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/simple_controls.h"

namespace tavix {

class Form1 : public Form {
public:
    explicit Form1(Dialogs& dialogs);

private:
    Dialogs& dialogs_;
};

} // namespace tavix
