#pragma once
// Labels, buttons and text boxes: controls whose whole state is a text.

#include "controls/control.h"

namespace tavix {

class Label : public Control {
public:
    explicit Label(std::string name, std::string caption = {})
        : Control(std::move(name), ControlKind::Label), caption_(std::move(caption)) {}

    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string caption);

private:
    std::string caption_;
};

class Button : public Control {
public:
    Button(std::string name, std::string caption)
        : Control(std::move(name), ControlKind::Button), caption_(std::move(caption)) {}

    const std::string& Caption() const { return caption_; }
    bool isDefault = false; // Enter in the form presses it
    bool isCancel = false;  // Escape in the form presses it

    // The user presses the button.
    void UserClick() { Raise(Click); }
    Handler Click;

private:
    std::string caption_;
};

// A text box: the pattern boxes of the panes, and the read-only notes of the Notes dialog.
class TextBox : public Control {
public:
    explicit TextBox(std::string name, std::string text = {})
        : Control(std::move(name), ControlKind::TextBox), text_(std::move(text)) {}

    const std::string& Text() const { return text_; }
    // Raises Change when the text differs, inside the assignment.
    void SetText(std::string text);
    // The user edits the box so that it holds `text`: the same as an assignment, unless the box
    // is locked, which takes no typing (code may still set its text).
    void UserEdit(std::string text) {
        if (!readOnly)
            SetText(std::move(text));
    }

    bool multiLine = false;
    bool readOnly = false;
    bool verticalScrollBar = false;

    Handler Change;

private:
    std::string text_;
};

} // namespace tavix
