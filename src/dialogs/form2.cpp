/*
 * Gives the Notes and Suggestions dialog its title, rectangle and fixed border.
 */
#include "dialogs/form2.h"

namespace tavix {

Form2::Form2(Dialogs& dialogs) : Form("Form2", "Notes and Suggestions"), dialogs_(dialogs) {
    window = {1710, 1485, 6690, 5940};
    border = BorderStyle::FixedDialog;
}

} // namespace tavix
