/*
 * Translates between the program's message styles and Qt's message boxes: a style becomes an icon,
 * buttons and a default button, and the button pressed becomes an answer.
 */
#include "runtime/qt/message_box_look.h"

namespace tavix {

MessageBoxLook LookOf(MessageStyle style) {
    using B = QMessageBox;
    switch (style) {
    case MessageStyle::OkInformation:
        return {B::Information, B::Ok, B::Ok};
    case MessageStyle::YesNoExclamationDefaultNo:
        return {B::Warning, B::Yes | B::No, B::No};
    case MessageStyle::OkCancelInformationDefaultCancel:
        return {B::Information, B::Ok | B::Cancel, B::Cancel};
    case MessageStyle::OkCancelInformation:
        return {B::Information, B::Ok | B::Cancel, B::Ok};
    // The trailing true sets applicationTitle, which the other styles leave false.
    case MessageStyle::OkPlain:
        return {B::NoIcon, B::Ok, B::Ok, true};
    }
    // A style value that no case names gets the plain information box.
    return {B::Information, B::Ok, B::Ok};
}

Answer AnswerOf(QMessageBox::StandardButton button) {
    switch (button) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        return Answer::Ok;
    }
}

} // namespace tavix
