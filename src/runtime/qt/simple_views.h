#pragma once
// Views of the controls whose state is a text: labels, buttons and text boxes.

#include "controls/simple_controls.h"
#include "runtime/qt/control_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace tavix {

class LabelView : public QLabel, public ControlView {
public:
    LabelView(Label& label, QWidget& parent, const ViewContext& context);

protected:
    void Sync(ModelChange change) override;
    // A label that sizes itself keeps its place and takes the size of its text.
    void ApplyGeometry() override;

private:
    Label& label_;
};

class ButtonView : public QPushButton, public ControlView {
public:
    ButtonView(Button& button, QWidget& parent, const ViewContext& context);

protected:
    void Sync(ModelChange /*change*/) override {}
};

// A one-line text box: the pattern boxes.
class LineEditView : public QLineEdit, public ControlView {
public:
    LineEditView(TextBox& box, QWidget& parent, const ViewContext& context);

protected:
    void Sync(ModelChange change) override;

private:
    TextBox& box_;
};

// A multi-line text box; read-only, it is a page the user scrolls, selects and copies.
class MultiLineTextView : public QPlainTextEdit, public ControlView {
public:
    MultiLineTextView(TextBox& box, QWidget& parent, const ViewContext& context);

protected:
    void Sync(ModelChange change) override;

private:
    TextBox& box_;
    QString shown_;
};

} // namespace tavix
