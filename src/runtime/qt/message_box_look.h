#pragma once
// The real message box of each of the program's five forms of message box.

#include "services/dialogs.h"

#include <QMessageBox>

namespace tavix {

struct MessageBoxLook {
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    // The box shows the application's title instead of the caller's.
    bool applicationTitle = false;
};

MessageBoxLook LookOf(MessageStyle style);
// The answer of the button pressed; closing a box answers like its escape button.
Answer AnswerOf(QMessageBox::StandardButton button);

} // namespace tavix
