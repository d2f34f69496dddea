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
    LabelView(const ControlPicture& picture, QWidget& parent, const ViewContext& context);

protected:
    void Sync(ModelChange change) override;
    // A label that sizes itself keeps its place and takes the size of its text.
    void ApplyGeometry() override;
};

class ButtonView : public QPushButton, public ControlView {
public:
    ButtonView(const ControlPicture& picture, QWidget& parent, const ViewContext& context);

    // The user presses the button, with the mouse or a key.
    void Press();

protected:
    void Sync(ModelChange /*change*/) override {}

private:
    Button& button_; // reached only inside gestures, on the program thread
};

// A one-line text box: the pattern boxes.
class LineEditView : public QLineEdit, public ControlView {
public:
    LineEditView(const ControlPicture& picture, QWidget& parent, const ViewContext& context);

protected:
    void Sync(ModelChange change) override;

private:
    TextBox& box_; // reached only inside gestures, on the program thread
};

// A multi-line text box; read-only, it is a page the user scrolls, selects and copies.
class MultiLineTextView : public QPlainTextEdit, public ControlView {
public:
    MultiLineTextView(const ControlPicture& picture, QWidget& parent, const ViewContext& context);

protected:
    void Sync(ModelChange change) override;

private:
    TextBox& box_; // reached only inside gestures, on the program thread
    QString shown_;
};

} // namespace tavix
