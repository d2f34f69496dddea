#include "runtime/qt/screen.h"

#include "runtime/qt/form_window.h"
#include "runtime/qt/look.h"
#include "runtime/qt/message_box_look.h"

#include <QApplication>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace tavix {

Screen::~Screen() {
    DestroyWindows();
}

FormWindow* Screen::WindowOf(const Form& form) const {
    auto it = windows_.find(&form);
    return it == windows_.end() ? nullptr : it->second.data();
}

FormWindow* Screen::Find(WindowId window) const {
    for (const auto& [form, shown] : windows_)
        if (shown && shown->Id() == window)
            return shown.data();
    return nullptr;
}

void Screen::Open(FormPicture picture) {
    if (ended_)
        return;
    const Form* form = picture.form;
    auto* window = new FormWindow(std::move(picture), runtime_);
    windows_[form] = window;
    window->SetHourglass(hourglass_);
    window->Open();
}

void Screen::Raise(WindowId window) {
    if (FormWindow* shown = Find(window))
        shown->Raise();
}

void Screen::Close(WindowId window) {
    FormWindow* shown = Find(window);
    if (!shown)
        return;
    std::erase_if(windows_, [shown](const auto& entry) { return entry.second == shown; });
    shown->Close();
    // This may run in an event loop nested inside one of the window's own events.
    shown->deleteLater();
    std::erase_if(closing_, [](const QPointer<FormWindow>& gone) { return gone.isNull(); });
    closing_.push_back(shown);
}

void Screen::ShowControl(WindowId window, ControlPicture picture) {
    if (FormWindow* shown = Find(window))
        shown->ShowControl(std::move(picture));
}

void Screen::UpdateControl(WindowId window, const Control& control, ModelChange change,
                           ControlState state) {
    if (FormWindow* shown = Find(window))
        shown->UpdateControl(control, change, std::move(state));
}

void Screen::UpdateMenu(WindowId window, const MenuItem& item, bool checked) {
    if (FormWindow* shown = Find(window))
        shown->UpdateMenu(item, checked);
}

void Screen::SetPointer(Pointer pointer) {
    // The hourglass covers the forms' windows only: over the progress window and the boxes,
    // where the user is asked to act, the pointer stays the arrow.
    hourglass_ = pointer == Pointer::Hourglass;
    for (const auto& [form, window] : windows_)
        if (window)
            window->SetHourglass(hourglass_);
}

QWidget* Screen::DialogParent() const {
    // Only a window that stays while the box is open: the program, which alone closes windows,
    // waits for the answer.
    QWidget* active = QApplication::activeWindow();
    for (const auto& [form, window] : windows_)
        if (window && window.data() == active)
            return active;
    return mainForm_ ? WindowOf(*mainForm_) : nullptr;
}

namespace {

// A box at least as wide as its title bar needs to show the whole title (a file's name) beside
// its icon and buttons, as far as the screen allows.
void MakeRoomForTitle(QDialog& box) {
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const int buttons = 4 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight);
    int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + buttons;
    if (const QScreen* screen = box.screen())
        width = std::min(width, screen->availableGeometry().width());
    box.setMinimumWidth(std::max(box.minimumWidth(), width));
}

} // namespace

void Screen::ShowBox(QDialog& box, std::function<void()> answer) {
    MakeRoomForTitle(box);
    // Application modal: no other window of the program takes input until it is answered.
    box.setWindowModality(Qt::ApplicationModal);
    // The answer is read once the event that finished the box is over: a message box closed
    // through its title bar finishes first and takes its escape button as the one clicked after.
    QObject::connect(
        &box, &QDialog::finished, &box,
        [&box, answer = std::move(answer)] {
            answer();
            box.deleteLater();
        },
        Qt::QueuedConnection);
    box_ = &box;
    box.show();
}

void Screen::AskMessageBox(const std::string& prompt, MessageStyle style, const std::string& title,
                           std::function<void(Answer)> reply) {
    const MessageBoxLook look = LookOf(style);
    auto* box = new QMessageBox(DialogParent());
    box->setIcon(look.icon);
    box->setWindowTitle(look.applicationTitle || title.empty() ? Shown(kApplicationTitle)
                                                               : Shown(title));
    box->setTextFormat(Qt::PlainText);
    box->setText(ShownLines(prompt));
    box->setStandardButtons(look.buttons);
    box->setDefaultButton(look.defaultButton);
    ShowBox(*box, [box, reply = std::move(reply)] {
        reply(AnswerOf(box->standardButton(box->clickedButton())));
    });
}

void Screen::AskInput(const std::string& prompt, const std::string& title,
                      const std::string& defaultText, std::function<void(std::string)> reply) {
    auto* box = new QInputDialog(DialogParent());
    box->setInputMode(QInputDialog::TextInput);
    box->setWindowTitle(title.empty() ? Shown(kApplicationTitle) : Shown(title));
    box->setLabelText(ShownLines(prompt));
    // The prompt names files, so it is shown as the text it is, never as markup.
    for (QLabel* label : box->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    const QString shownDefault = Shown(defaultText);
    box->setTextValue(shownDefault);
    ShowBox(*box, [box, shownDefault, defaultText, reply = std::move(reply)] {
        if (box->result() != QDialog::Accepted)
            return reply({});
        const QString typed = box->textValue();
        // An untouched default keeps its bytes, also those that are not UTF-8 and were shown
        // as replacement characters.
        if (typed == shownDefault)
            return reply(defaultText);
        reply(typed.toUtf8().toStdString());
    });
}

void Screen::FollowWork(WorkProgress& progress) {
    work_ = std::make_unique<WorkWatch>(progress, [this] { return ProgressOver(); });
}

QWidget* Screen::ProgressOver() const {
    if (ended_ || Asking() || !mainForm_)
        return nullptr;
    return WindowOf(*mainForm_);
}

void Screen::ConfirmExit(std::function<void(bool stopping)> exit) {
    if (!work_ || !work_->Working())
        return exit(false);
    // One question at a time: the second close box of an impatient user adds nothing.
    if (!exitQuestion_.isNull())
        return;
    const MessageBoxLook look = LookOf(MessageStyle::YesNoExclamationDefaultNo);
    auto* box = new QMessageBox(DialogParent());
    box->setIcon(look.icon);
    box->setWindowTitle(Shown(kApplicationTitle));
    box->setText(QStringLiteral("Stop the work in progress and exit?"));
    box->setStandardButtons(look.buttons);
    box->setDefaultButton(look.defaultButton);
    box->setWindowModality(Qt::ApplicationModal);
    // The answer is read once the event that finished the box is over, as for the program's
    // boxes. The stop is asked of the work directly; the exit waits its turn behind the command,
    // which ends at its next safe point, so the program never ends in the middle of a file.
    QObject::connect(
        box, &QDialog::finished, box,
        [this, box, exit = std::move(exit)] {
            box->deleteLater();
            if (ended_ || box->standardButton(box->clickedButton()) != QMessageBox::Yes)
                return;
            if (work_)
                work_->RequestStop();
            exit(true);
        },
        Qt::QueuedConnection);
    exitQuestion_ = box;
    box->show();
}

void Screen::StopFollowingWork() {
    work_.reset();
    delete exitQuestion_.data();
}

void Screen::Quit() {
    if (ended_)
        return;
    ended_ = true;
    SetPointer(Pointer::Default);
    StopFollowingWork();
    for (const auto& [form, window] : windows_)
        if (window)
            window->Close();
    QCoreApplication::exit(0);
}

void Screen::DestroyWindows() {
    ended_ = true;
    SetPointer(Pointer::Default);
    StopFollowingWork();
    delete box_.data();
    for (auto& [form, window] : windows_)
        delete window.data();
    windows_.clear();
    for (const QPointer<FormWindow>& window : closing_)
        delete window.data();
    closing_.clear();
}

} // namespace tavix
