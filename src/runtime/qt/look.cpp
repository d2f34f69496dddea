#include "runtime/qt/look.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>
#include <QStyleFactory>
#include <QWidget>

#include <cmath>

namespace tavix {

namespace {

// Narrow faces come first: the Windows face the forms were designed with was narrower than
// today's sans-serif faces, and the longest status lines ("9999 of 9999 files selected  (999.9
// MB)") and the captions of the narrow buttons fit their controls only in a narrow face. The
// desktop's own font is the last resort.
QStringList FallbackFamilies(bool monospace) {
    QStringList families =
        monospace ? QStringList{"Liberation Mono", "Cousine", "Nimbus Mono PS", "DejaVu Sans Mono"}
                  : QStringList{"Liberation Sans Narrow",
                                "Arial Narrow",
                                "Nimbus Sans Narrow",
                                "DejaVu Sans Condensed",
                                "Liberation Sans",
                                "Arimo",
                                "Arial",
                                "Nimbus Sans",
                                "Helvetica"};
    QStringList installed;
    for (const QString& family : families)
        if (QFontDatabase::hasFamily(family))
            installed << family;
    installed << QFontDatabase::systemFont(monospace ? QFontDatabase::FixedFont
                                                     : QFontDatabase::GeneralFont)
                     .family();
    return installed;
}

// The classic grey look, complete in every role and state, so that no colour comes from the
// desktop's theme: dark text on light ground whatever the desktop's palette is.
QPalette FormsPalette() {
    const QColor black(0, 0, 0), white(255, 255, 255), grey(192, 192, 192);
    const QColor darkGrey(128, 128, 128), navy(0, 0, 128);
    QPalette palette(black, grey, white, darkGrey, QColor(160, 160, 160), black, white, white,
                     grey);
    palette.setColor(QPalette::Midlight, QColor(223, 223, 223));
    palette.setColor(QPalette::Shadow, black);
    palette.setColor(QPalette::AlternateBase, QColor(232, 232, 232));
    palette.setColor(QPalette::Highlight, navy);
    palette.setColor(QPalette::HighlightedText, white);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, black);
    palette.setColor(QPalette::PlaceholderText, darkGrey);
    palette.setColor(QPalette::Link, QColor(0, 0, 255));
    palette.setColor(QPalette::LinkVisited, QColor(128, 0, 128));
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText})
        palette.setColor(QPalette::Disabled, role, darkGrey);
    palette.setColor(QPalette::Disabled, QPalette::Base, grey);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, darkGrey);
    palette.setColor(QPalette::Inactive, QPalette::Highlight, navy);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, white);
    return palette;
}

} // namespace

void ApplyFormsLook() {
    // One style that draws the palette as given: a platform theme's style may take its colours
    // from the desktop instead.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(FormsPalette());
    // The boxes, menus and windows of the runtime's own take the forms' default font.
    QApplication::setFont(FontOf(FontSpec{}));
}

QFont FontOf(const FontSpec& declared) {
    const QString face = QString::fromStdString(declared.face);
    const bool monospace = face.contains("Courier", Qt::CaseInsensitive);
    QFont font;
    font.setFamilies(QFontDatabase::hasFamily(face) ? QStringList{face}
                                                    : FallbackFamilies(monospace));
    font.setStyleHint(monospace ? QFont::TypeWriter : QFont::SansSerif);
    // The Windows faces the forms name are bitmap faces made in whole points, and a declared
    // 8.25 or 9.75 was drawn by the 8- or 10-point face; a face in their place takes that size.
    const bool installed = QFontDatabase::hasFamily(face);
    font.setPointSizeF(installed ? declared.points : std::round(declared.points));
    font.setBold(declared.bold);
    font.setItalic(declared.italic);
    return font;
}

QColor ColourOf(Rgb rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

void ApplyColours(QWidget& widget, const ControlLook& look, ColourRoles roles) {
    if (!look.background && !look.foreground)
        return;
    QPalette palette = widget.palette();
    if (look.background) {
        palette.setColor(roles.background, ColourOf(*look.background));
        widget.setAutoFillBackground(true);
    }
    if (look.foreground)
        palette.setColor(roles.foreground, ColourOf(*look.foreground));
    widget.setPalette(palette);
}

QString ShownLines(std::string_view text) {
    QString shown = Shown(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QChar('\r'), QChar('\n'));
    return shown;
}

} // namespace tavix
