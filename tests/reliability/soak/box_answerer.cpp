/*
 * An event filter on the whole application spots a message box or an input box by its Show event
 * and queues a zero-delay timer, whose callback hands the box to the handler for its class. The
 * handler draws a gesture from the shared Random, sends it to the box and writes one trace line.
 * While the box stays visible, the callback queues itself again, so an open box gets one gesture
 * per pass. The QApplication must exist before a BoxAnswerer is built and must still exist when it
 * is destroyed, as both ends use qApp.
 */
#include "box_answerer.h"

#include "services/uncaught.h"
#include "typing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <vector>

namespace tavix::soak {

namespace {

// Texts a careless or hostile user types where a name or a number is asked for.
const std::vector<std::string> kHostileTexts = {
    "",
    " ",
    ".",
    "..",
    "...",
    "\\",
    "/",
    "a/b",
    "a\\b",
    "..\\..\\escape",
    "\\escape",
    "c:\\escape",
    "c:..",
    "d:\\moved",
    "d:",
    "e:\\nodisk",
    "z:\\nowhere",
    "../../../escape",
    std::string(300, 'n'),
    std::string(250, 'l') + ".txt",
    "\xe5\x90\x8d\xe5\x89\x8d.txt", // a Japanese name
    "\xc3\x9c"
    "n\xc3\xaf"
    "c\xc3\xb6"
    "d\xc3\xa9",              // accented Latin letters
    "smile \xf0\x9f\x98\x80", // outside the basic plane
    "con",
    "nul.txt",
    "*",
    "?.txt",
    "*.*",
    "a:b",
    "<>|\"",
    " trailing ",
    ".hidden",
    "A.TXT",
    "a.txt",
    "b.doc",
    "sub",
    "docs",
    "Series",
    "-rf",
    "$(touch pwned)",
    "`id`",
    "; rm -rf x",
    "%s%n%x",
    "0",
    "-1",
    "99999999999999999999",
    "2147483647",
    "1e9",
    "7",
    "abc",
};

// Folds line breaks and runs of spaces into single spaces and cuts the result to 120 characters,
// so that a box's text stays on one trace line.
std::string Describe(const QWidget& box) {
    QString text = box.windowTitle();
    if (const auto* message = qobject_cast<const QMessageBox*>(&box))
        text += ": " + message->text();
    else if (const auto* input = qobject_cast<const QInputDialog*>(&box))
        text += ": " + input->labelText();
    return text.simplified().left(120).toStdString();
}

} // namespace

BoxAnswerer::BoxAnswerer(Random& random, Trace trace) : random_(random), trace_(std::move(trace)) {
    qApp->installEventFilter(this);
}

BoxAnswerer::~BoxAnswerer() {
    qApp->removeEventFilter(this);
}

bool BoxAnswerer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (qobject_cast<QMessageBox*>(widget) || qobject_cast<QInputDialog*>(widget)) {
            // Counted per Show event rather than per answer, so further gestures on a report that
            // stays open add nothing.
            if (const auto* message = qobject_cast<QMessageBox*>(widget))
                if (message->text() == QString::fromUtf8(kUncaughtMessage))
                    ++uncaught_;
            // The box's own event loop runs once the showing is over.
            QPointer<QWidget> box(widget);
            // With this as the context object, the call is dropped if the answerer is destroyed
            // first; the QPointer covers a box that goes first.
            QTimer::singleShot(0, this, [this, box] { Answer(box); });
        }
    }
    // The event is passed on and not consumed, so the box shows as usual.
    return QObject::eventFilter(watched, event);
}

void BoxAnswerer::Answer(const QPointer<QWidget>& box) {
    if (box.isNull() || !box->isVisible())
        return;
    if (meanwhile_) {
        const auto* message = qobject_cast<QMessageBox*>(box.data());
        meanwhile_(message != nullptr ? message->text() : box->windowTitle());
        // The callback may close the box or run an event loop in which it is destroyed, so both
        // checks are repeated before the box is touched.
        if (box.isNull() || !box->isVisible())
            return;
    }
    if (qobject_cast<QInputDialog*>(box.data()))
        AnswerInputBox(*box);
    else
        AnswerMessageBox(*box);
    // The gesture may have destroyed the box, so only the QPointer is asked here.
    if (!box.isNull() && box->isVisible())
        QTimer::singleShot(0, this, [this, box] { Answer(box); });
}

void BoxAnswerer::AnswerMessageBox(QWidget& widget) {
    auto& box = static_cast<QMessageBox&>(widget);
    const std::string seen = Describe(box);
    const QList<QAbstractButton*> buttons = box.buttons();
    // Draws 0 to 6 click a random button, 7 presses Enter, 8 presses Escape and 9 closes the box.
    // Without buttons, 0 to 6 fall through to closing it as well.
    const std::size_t way = random_.Below(10);
    if (way < 7 && !buttons.isEmpty()) {
        QAbstractButton* button = buttons[static_cast<int>(random_.Below(buttons.size()))];
        trace_("  box [" + seen + "] -> " + button->text().toStdString());
        ++answered_;
        QTest::mouseClick(button, Qt::LeftButton);
    } else if (way == 7) {
        trace_("  box [" + seen + "] -> Enter");
        ++answered_;
        QTest::keyClick(&box, Qt::Key_Return);
    } else if (way == 8) {
        trace_("  box [" + seen + "] -> Escape");
        ++answered_;
        QTest::keyClick(&box, Qt::Key_Escape);
    } else {
        trace_("  box [" + seen + "] -> close");
        ++answered_;
        box.close();
    }
}

void BoxAnswerer::AnswerInputBox(QWidget& widget) {
    auto& box = static_cast<QInputDialog&>(widget);
    // Read now because the trace line is written after the gesture, when the box may have nothing
    // left to read.
    const std::string seen = Describe(box);
    auto* edit = box.findChild<QLineEdit*>();
    const std::string text = RandomText(box.textValue().toStdString());
    const QString typed = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    // A text equal to the present value leaves the field alone, like a user who only confirms.
    if (edit != nullptr && text != box.textValue().toStdString()) {
        if (random_.Percent(50)) {
            edit->setFocus();
            edit->selectAll();
            // Typing nothing would leave the selected default in place, so an empty text is made
            // by deleting the selection.
            if (typed.isEmpty())
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                Type(*edit, typed);
        } else {
            box.setTextValue(typed);
        }
    }
    auto* buttonBox = box.findChild<QDialogButtonBox*>();
    // Draws 0 to 5 mean OK, 6 and 7 Cancel, 8 Enter and 9 Escape; a choice whose widget is missing
    // falls to a later branch. A 3 without an OK button becomes Cancel, and without a button box
    // it becomes Escape.
    const std::size_t way = random_.Below(10);
    std::string how;
    if (way < 6 && buttonBox != nullptr && buttonBox->button(QDialogButtonBox::Ok) != nullptr) {
        how = "OK";
        QTest::mouseClick(buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    } else if (way < 8 && buttonBox != nullptr &&
               buttonBox->button(QDialogButtonBox::Cancel) != nullptr) {
        how = "Cancel";
        QTest::mouseClick(buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    } else if (way == 8 && edit != nullptr) {
        how = "Enter";
        QTest::keyClick(edit, Qt::Key_Return);
    } else {
        how = "Escape";
        QTest::keyClick(&box, Qt::Key_Escape);
    }
    ++answered_;
    trace_("  input [" + seen + "] \"" + typed.left(40).toStdString() + "\" -> " + how);
}

std::string BoxAnswerer::RandomText(const std::string& shownDefault) {
    // Draws 0 to 2 keep the default, 3 to 6 take a hostile text and 7 to 9 build a name.
    const std::size_t way = random_.Below(10);
    if (way < 3)
        return shownDefault;
    if (way < 7)
        return random_.Pick(kHostileTexts);
    // A name of a few random characters, some of them outside ASCII.
    static const std::vector<std::string> pieces = {
        "a",   "b",  "z", "Q", "0",        "7",        ".",
        "_",   "-",  " ", "~", "\xc3\xa9", "\xc3\x9f", "\xe5\x90\x8d",
        "txt", "doc"};
    std::string name;
    // The length counts pieces, not characters: "txt" is one piece of three. Each piece is a whole
    // UTF-8 sequence, so any joining of them is valid UTF-8.
    const int length = random_.Between(1, 10);
    for (int i = 0; i < length; ++i)
        name += random_.Pick(pieces);
    return name;
}

} // namespace tavix::soak
