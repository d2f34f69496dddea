#include "runtime/qt/simple_views.h"

#include "runtime/qt/look.h"

#include <QScrollBar>

namespace tavix {

LabelView::LabelView(Label& label, QWidget& parent, const ViewContext& context)
    : QLabel(&parent), ControlView(label, *this, context), label_(label) {
    setTextFormat(Qt::PlainText);
    setWordWrap(label.wordWrap);
    setAlignment(Qt::AlignTop |
                 (label.alignment == Alignment::Center ? Qt::AlignHCenter : Qt::AlignLeft));
    if (label.border) {
        // A bordered label is a status field: a thin sunken panel with the text just inside.
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        setLineWidth(1);
        setIndent(2);
    }
    ApplyColours(*this, label, {QPalette::Window, QPalette::WindowText});
    Attach();
}

void LabelView::Sync(ModelChange change) {
    if (change != ModelChange::Caption)
        return;
    setText(Shown(label_.Caption()));
    if (label_.autoSize)
        ApplyGeometry();
}

void LabelView::ApplyGeometry() {
    if (!label_.autoSize)
        return ControlView::ApplyGeometry();
    const QRect bounds = Context().scale.Rect(label_.Bounds());
    setGeometry(QRect(bounds.topLeft(), sizeHint()));
}

ButtonView::ButtonView(Button& button, QWidget& parent, const ViewContext& context)
    : QPushButton(Shown(button.Caption()), &parent), ControlView(button, *this, context) {
    // Enter presses the button that has the focus, as on the desktop the forms come from; the
    // form's default button takes Enter everywhere else (FormWindow).
    setAutoDefault(true);
    setDefault(button.isDefault);
    ApplyColours(*this, button, {QPalette::Button, QPalette::ButtonText});
    connect(this, &QPushButton::clicked, this,
            [this, &button] { Gesture([&button] { button.UserClick(); }); });
    Attach();
}

LineEditView::LineEditView(TextBox& box, QWidget& parent, const ViewContext& context)
    : QLineEdit(&parent), ControlView(box, *this, context), box_(box) {
    setReadOnly(box.readOnly);
    ApplyColours(*this, box, {QPalette::Base, QPalette::Text});
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        std::string edited = text.toUtf8().toStdString();
        Gesture([this, edited] { box_.UserEdit(edited); });
    });
    Attach();
}

void LineEditView::Sync(ModelChange change) {
    if (change != ModelChange::Content)
        return;
    const QString shown = Shown(box_.Text());
    if (shown != text())
        setText(shown);
}

MultiLineTextView::MultiLineTextView(TextBox& box, QWidget& parent, const ViewContext& context)
    : QPlainTextEdit(&parent), ControlView(box, *this, context), box_(box) {
    setReadOnly(box.readOnly);
    if (box.readOnly)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setVerticalScrollBarPolicy(box.verticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                     : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ApplyColours(*this, box, {QPalette::Base, QPalette::Text});
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        QString now = toPlainText();
        if (now == shown_)
            return; // our own update from the model
        shown_ = now;
        std::string edited =
            now.replace(QChar('\n'), QStringLiteral("\r\n")).toUtf8().toStdString();
        Gesture([this, edited] { box_.UserEdit(edited); });
    });
    Attach();
}

void MultiLineTextView::Sync(ModelChange change) {
    if (change != ModelChange::Content)
        return;
    QString shown = ShownLines(box_.Text());
    if (shown == toPlainText())
        return;
    shown_ = shown;
    setPlainText(shown);
}

} // namespace tavix
