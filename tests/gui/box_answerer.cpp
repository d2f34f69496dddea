/*
 * An event filter on the whole application notices each modal dialog as it is shown and, on a
 * later turn of the event loop, hands it to the answer at the front of a queue. The two functions
 * at the end build such answers: they compare what the box shows with what the test expects, then
 * click a button in it. Everything that goes wrong is recorded as a test failure, and the box is
 * closed so that the code waiting on it can go on.
 */
#include "box_answerer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QInputDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tavix::test {

namespace {

std::string Describe(const QWidget& box) {
    QString text = box.windowTitle();
    if (const auto* message = qobject_cast<const QMessageBox*>(&box))
        text += ": " + message->text();
    else if (const auto* input = qobject_cast<const QInputDialog*>(&box))
        text += ": " + input->labelText();
    return text.toStdString();
}

} // namespace

// The QApplication must exist before this object and outlive it, as the destructor takes the
// filter off again.
BoxAnswerer::BoxAnswerer() {
    qApp->installEventFilter(this);
}

BoxAnswerer::~BoxAnswerer() {
    qApp->removeEventFilter(this);
}

void BoxAnswerer::CheckAllAnswered() {
    for (const Expected& missing : expected_)
        ADD_FAILURE() << "This box never appeared: " << missing.what;
    expected_.clear();
}

bool BoxAnswerer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (qobject_cast<QDialog*>(widget) && widget->isModal()) {
            // The box takes input once the showing is over.
            QPointer<QWidget> box(widget);
            // With this as the timer's context, the call is dropped if the answerer is destroyed
            // first. The QPointer turns null if the box is deleted in the meantime.
            QTimer::singleShot(0, this, [this, box] { AnswerBox(box); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void BoxAnswerer::AnswerBox(const QPointer<QWidget>& box) {
    if (box.isNull() || !box->isVisible())
        return;
    if (expected_.empty()) {
        ADD_FAILURE() << "A box nobody expected appeared: " << Describe(*box);
    } else {
        // The entry leaves the queue before its answer runs, since a click can bring up the next
        // box, which must find its own entry in front.
        const Expected next = std::move(expected_.front());
        expected_.pop_front();
        next.answer(*box);
        // A failed ASSERT in an answer returns from that answer alone, before its click, so the
        // box is still open here and is closed below.
        if (box.isNull() || !box->isVisible())
            return;
        ADD_FAILURE() << "This box stayed open after its answer: " << next.what;
    }
    if (auto* dialog = qobject_cast<QDialog*>(box.data()))
        dialog->reject();
    else
        box->close();
}

BoxAnswerer::Answer ClickOnMessageBox(MessageBoxSeen seen, QMessageBox::StandardButton click) {
    return [seen, click](QWidget& widget) {
        auto* box = qobject_cast<QMessageBox*>(&widget);
        ASSERT_NE(box, nullptr) << "not a message box: " << widget.windowTitle().toStdString();
        EXPECT_EQ(box->text().toStdString(), seen.text);
        EXPECT_EQ(box->windowTitle().toStdString(), seen.title);
        EXPECT_EQ(box->icon(), seen.icon);
        EXPECT_EQ(box->standardButtons(), seen.buttons);
        EXPECT_EQ(box->defaultButton(), box->button(seen.defaultButton));
        QAbstractButton* button = box->button(click);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    };
}

BoxAnswerer::Answer ClickOkOnInputBox(InputBoxSeen seen) {
    return [seen](QWidget& widget) {
        auto* box = qobject_cast<QInputDialog*>(&widget);
        ASSERT_NE(box, nullptr) << "not an input box: " << widget.windowTitle().toStdString();
        EXPECT_EQ(box->labelText().toStdString(), seen.prompt);
        EXPECT_EQ(box->windowTitle().toStdString(), seen.title);
        EXPECT_EQ(box->textValue().toStdString(), seen.shownText);
        // QInputDialog gives no access to its buttons, so the button box is looked up among its
        // children.
        auto* buttons = box->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    };
}

} // namespace tavix::test
