/*
 * Gives the About dialog its title, window rectangle and fixed border.
 */
#include "dialogs/form1.h"

namespace tavix {

Form1::Form1(Dialogs& dialogs) : Form("Form1", "Tavix 1.0"), dialogs_(dialogs) {
    window = {1140, 1515, 5655, 4530};
    border = BorderStyle::FixedDialog;
}

} // namespace tavix
