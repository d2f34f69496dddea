#include "diskcopy/form3.h"

namespace tavix {

Form3::Form3(FileSystem& fs, Dialogs& dialogs, Start& start)
    : Form("Form3", "Disk Copy"), fs_(fs), dialogs_(dialogs), start_(start) {
    window = {2040, 1620, 6660, 3330};
    border = BorderStyle::FixedDialog;
}

void Form3::DrivesChanged() {}

} // namespace tavix
