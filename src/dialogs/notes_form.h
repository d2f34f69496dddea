#pragma once
// Form2, the Notes and Suggestions dialog: the program's user guide in a read-only text box,
// and an Exit button that closes it.

#include "controls/form.h"
#include "controls/simple_controls.h"
#include "services/dialogs.h"

#include <string>

namespace tavix {

class Form2 : public Form {
public:
    explicit Form2(Dialogs& dialogs);

    TextBox Text1;
    Button Command1{"Command1", "Exit"};

private:
    Dialogs& dialogs_;
};

// The notes, every line ended by CR LF.
std::string NotesText();

} // namespace tavix
