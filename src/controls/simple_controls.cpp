/*
 * Setters that store a differing text before announcing it.
 */
#include "controls/simple_controls.h"

namespace tavix {

void Label::SetCaption(std::string caption) {
    if (caption == caption_)
        return;
    caption_ = std::move(caption);
    Notify(ModelChange::Caption);
}

void TextBox::SetText(std::string text) {
    // Equal text stops here, so a Change handler may assign the same text again without recursing.
    if (text == text_)
        return;
    text_ = std::move(text);
    Notify(ModelChange::Content);
    Raise(Change);
}

} // namespace tavix
