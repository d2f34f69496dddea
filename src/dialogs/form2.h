#pragma once
// Form2, the Notes and Suggestions dialog.

#include "platform/dialogs.h"
#include "platform/form.h"
#include "platform/simple_controls.h"

namespace tavix {

class Form2 : public Form {
public:
    explicit Form2(Dialogs& dialogs);

private:
    Dialogs& dialogs_;
};

} // namespace tavix
