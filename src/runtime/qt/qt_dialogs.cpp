#include "runtime/qt/qt_dialogs.h"

#include "controls/form.h"
#include "runtime/qt/form_window.h"
#include "runtime/qt/look.h"
#include "runtime/qt/message_box_look.h"
#include "services/uncaught.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

namespace tavix {

QtDialogs::~QtDialogs() {
    DestroyWindows();
}

QWidget* QtDialogs::DialogParent() const {
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return mainForm_ ? WindowOf(*mainForm_) : nullptr;
}

Answer QtDialogs::MessageBox(std::string_view prompt, MessageStyle style, std::string_view title) {
    const MessageBoxLook look = LookOf(style);
    QMessageBox box(DialogParent());
    // Application modal: no other window of the program takes input until it is answered.
    box.setWindowModality(Qt::ApplicationModal);
    box.setIcon(look.icon);
    box.setWindowTitle(look.applicationTitle || title.empty() ? Shown(kApplicationTitle)
                                                              : Shown(title));
    box.setTextFormat(Qt::PlainText);
    box.setText(ShownLines(prompt));
    box.setStandardButtons(look.buttons);
    box.setDefaultButton(look.defaultButton);
    box.exec();
    return AnswerOf(box.standardButton(box.clickedButton()));
}

std::string QtDialogs::InputBox(std::string_view prompt, std::string_view title,
                                std::string_view defaultText) {
    QInputDialog dialog(DialogParent());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(title.empty() ? Shown(kApplicationTitle) : Shown(title));
    dialog.setLabelText(ShownLines(prompt));
    // The prompt names files, so it is shown as the text it is, never as markup.
    for (QLabel* label : dialog.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    const QString shownDefault = Shown(defaultText);
    dialog.setTextValue(shownDefault);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QString typed = dialog.textValue();
    // An untouched default keeps its bytes, also those that are not UTF-8 and were shown as
    // replacement characters.
    if (typed == shownDefault)
        return std::string(defaultText);
    return typed.toUtf8().toStdString();
}

void QtDialogs::SetPointer(Pointer pointer) {
    const bool hourglass = pointer == Pointer::Hourglass;
    if (hourglass == hourglass_)
        return;
    hourglass_ = hourglass;
    if (hourglass)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

FormWindow* QtDialogs::WindowOf(const Form& form) const {
    auto it = windows_.find(&form);
    return it == windows_.end() ? nullptr : it->second.data();
}

void QtDialogs::Show(Form& form) {
    if (ended_)
        return;
    if (FormWindow* shown = WindowOf(form)) {
        shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
        shown->show();
        shown->raise();
        shown->activateWindow();
        return;
    }
    auto* window = new FormWindow(form, *this);
    windows_[&form] = window;
    if (!form.Loaded()) {
        try {
            form.RaiseLoad();
        } catch (...) {
            windows_.erase(&form);
            delete window;
            throw;
        }
    }
    window->Open();
    window->activateWindow();
}

void QtDialogs::Unload(Form& form) {
    if (FormWindow* window = WindowOf(form)) {
        windows_.erase(&form);
        window->Detach();
        window->hide();
        // The unloading handler may be running inside this very window's event.
        window->deleteLater();
        std::erase_if(closing_, [](const QPointer<FormWindow>& gone) { return gone.isNull(); });
        closing_.push_back(window);
    }
    if (form.Loaded())
        form.RaiseUnload();
}

void QtDialogs::End() {
    Quit();
    throw ProgramEnded{};
}

void QtDialogs::Quit() {
    if (ended_)
        return;
    ended_ = true;
    SetPointer(Pointer::Default);
    for (const auto& [form, window] : windows_)
        if (window)
            window->hide();
    QCoreApplication::exit(0);
}

void QtDialogs::WindowClosedByUser(Form& form) {
    if (&form == mainForm_) {
        // No code of the program runs: the application ends with every dialog.
        Quit();
        return;
    }
    Dispatch([this, &form] { Unload(form); });
}

void QtDialogs::Dispatch(const std::function<void()>& handler) {
    if (ended_)
        return;
    ++depth_;
    try {
        RunEvent(*this, handler);
    } catch (const ProgramEnded&) {
        Quit();
    }
    --depth_;
    if (depth_ > 0 || idleHandlers_.empty())
        return;
    std::vector<std::function<void()>> waiting = std::move(idleHandlers_);
    idleHandlers_.clear();
    for (const auto& waitingHandler : waiting)
        Dispatch(waitingHandler);
}

void QtDialogs::RunWhenIdle(std::function<void()> handler) {
    if (ended_)
        return;
    if (depth_ == 0)
        Dispatch(handler);
    else
        idleHandlers_.push_back(std::move(handler));
}

void QtDialogs::DestroyWindows() {
    for (auto& [form, window] : windows_)
        delete window.data();
    windows_.clear();
    for (const QPointer<FormWindow>& window : closing_)
        delete window.data();
    closing_.clear();
}

} // namespace tavix
