#pragma once
// Form1, the About dialog: a description of the program and an OK button that closes it.

#include "controls/form.h"
#include "controls/simple_controls.h"
#include "services/dialogs.h"

namespace tavix {

class Form1 : public Form {
public:
    explicit Form1(Dialogs& dialogs);

    Label Label1;
    Button Command1{"Command1", "OK"};

private:
    Dialogs& dialogs_;
};

} // namespace tavix
