/*
 * Builds the Qt widgets for labels, buttons and text boxes from a ControlPicture and carries text
 * both ways. Model changes arrive through Sync, which reads the text from the view's own shown
 * state and writes it to the widget. User input leaves as a gesture whose lambda holds a reference
 * to the model control, never the widget, because it runs on the program thread. Each constructor
 * sets the look first and calls Attach last.
 */
#include "runtime/qt/simple_views.h"

#include "runtime/qt/look.h"
#include "runtime/qt/qt_runtime.h"

#include <QScrollBar>

namespace tavix {

LabelView::LabelView(const ControlPicture& picture, QWidget& parent, const ViewContext& context)
    : QLabel(&parent), ControlView(picture, *this, context) {
    const ControlLook& look = picture.look;
    // QLabel's default would guess the format and could render a caption that looks like markup as
    // rich text.
    setTextFormat(Qt::PlainText);
    setWordWrap(look.wordWrap);
    setAlignment(Qt::AlignTop |
                 (look.alignment == Alignment::Center ? Qt::AlignHCenter : Qt::AlignLeft));
    if (look.border) {
        // A bordered label is a status field: a thin sunken panel with the text just inside.
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
        // With a frame and no explicit indent, QLabel derives one from the font, half the width of
        // an "x".
        setIndent(1);
    }
    ApplyColours(*this, look, {QPalette::Window, QPalette::WindowText});
    Attach();
}

void LabelView::Sync(ModelChange change) {
    if (change != ModelChange::Caption)
        return;
    // The text goes in before the geometry, as sizeHint measures the text the label holds.
    setText(Shown(Showing<TextShown>().text));
    if (Look().autoSize)
        ApplyGeometry();
}

// An autosizing label uses only the top left corner of the model's scaled bounds; its width and
// height are ignored.
void LabelView::ApplyGeometry() {
    if (!Look().autoSize)
        return ControlView::ApplyGeometry();
    const QRect bounds = Context().scale.Rect(ModelState().bounds);
    setGeometry(QRect(bounds.topLeft(), sizeHint()));
}

ButtonView::ButtonView(const ControlPicture& picture, QWidget& parent, const ViewContext& context)
    : QPushButton(Shown(picture.look.caption), &parent), ControlView(picture, *this, context),
      button_(static_cast<Button&>(*picture.control)) {
    // Enter presses the button that has the focus, as on the desktop the forms come from; the
    // form's default button takes Enter everywhere else (FormWindow).
    setAutoDefault(true);
    setDefault(picture.look.isDefault);
    ApplyColours(*this, picture.look, {QPalette::Button, QPalette::ButtonText});
    connect(this, &QPushButton::clicked, this, [this] { Press(); });
    Attach();
}

void ButtonView::Press() {
    // Ending the program may first need the user's consent while a command works, so this press
    // bypasses the ordinary gesture.
    if (Look().endsProgram) {
        Context().runtime.DispatchEnding(Context().window,
                                         [&button = button_] { button.UserClick(); });
        return;
    }
    Gesture([&button = button_] { button.UserClick(); });
}

LineEditView::LineEditView(const ControlPicture& picture, QWidget& parent,
                           const ViewContext& context)
    : QLineEdit(&parent), ControlView(picture, *this, context),
      box_(static_cast<TextBox&>(*picture.control)) {
    setReadOnly(picture.look.readOnly);
    ApplyColours(*this, picture.look, {QPalette::Base, QPalette::Text});
    KeepInputWhileGesturing();
    // textEdited fires for typing but not for setText, so Sync needs no guard against echoes here.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        Gesture([&box = box_, edited = text.toUtf8().toStdString()] { box.UserEdit(edited); });
    });
    Attach();
}

void LineEditView::Sync(ModelChange change) {
    if (change != ModelChange::Content)
        return;
    const QString shown = Shown(Showing<TextShown>().text);
    // Setting equal text would still move the cursor to the end and clear the undo history.
    if (shown != text())
        setText(shown);
}

MultiLineTextView::MultiLineTextView(const ControlPicture& picture, QWidget& parent,
                                     const ViewContext& context)
    : QPlainTextEdit(&parent), ControlView(picture, *this, context),
      box_(static_cast<TextBox&>(*picture.control)) {
    const ControlLook& look = picture.look;
    setReadOnly(look.readOnly);
    // Must follow setReadOnly, which sets these flags itself.
    if (look.readOnly)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setVerticalScrollBarPolicy(look.verticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                      : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ApplyColours(*this, look, {QPalette::Base, QPalette::Text});
    KeepInputWhileGesturing();
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        QString now = toPlainText();
        if (now == shown_)
            return; // our own update from the model
        // Stored before replace changes `now` in place: for "a\nb" shown_ keeps "a\nb", while the
        // model gets "a\r\nb".
        shown_ = now;
        std::string edited =
            now.replace(QChar('\n'), QStringLiteral("\r\n")).toUtf8().toStdString();
        Gesture([&box = box_, edited] { box.UserEdit(edited); });
    });
    Attach();
}

void MultiLineTextView::Sync(ModelChange change) {
    if (change != ModelChange::Content)
        return;
    QString shown = ShownLines(Showing<TextShown>().text);
    if (shown == toPlainText())
        return;
    // setPlainText emits textChanged before it returns, so shown_ must already match, or the
    // model's own text would go back as a user edit.
    shown_ = shown;
    setPlainText(shown);
}

} // namespace tavix
