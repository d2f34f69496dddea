#pragma once
// How a control's declared look (font, colours, text) becomes a widget's.

#include "runtime/qt/pictures.h"

#include <QFont>
#include <QPalette>
#include <QString>

#include <string>
#include <string_view>

class QWidget;

namespace tavix {

// The forms' look for every window of the application: one style, one complete palette of its
// own in place of the desktop's, and the forms' default font. Made once the QApplication is.
void ApplyFormsLook();

// The declared font, or where its face is not installed (the forms name Windows faces), a
// font of the same size and kind: sans-serif, or monospace for a Courier face.
QFont FontOf(const FontSpec& declared);

// Which palette roles a widget draws its background and text with.
struct ColourRoles {
    QPalette::ColorRole background;
    QPalette::ColorRole foreground;
};

// Applies the control's declared colours; an undeclared colour keeps the platform's.
void ApplyColours(QWidget& widget, const ControlLook& look, ColourRoles roles);

QColor ColourOf(Rgb rgb);

// Names and texts are byte strings, UTF-8 where valid: bytes that are not become replacement
// characters on the screen only.
inline QString Shown(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A carriage return, alone or before a line feed, starts a new line on the screen.
QString ShownLines(std::string_view text);

} // namespace tavix
