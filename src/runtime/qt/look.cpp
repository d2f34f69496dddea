#include "runtime/qt/look.h"

#include <QFontDatabase>
#include <QStringList>
#include <QWidget>

namespace tavix {

namespace {

// Faces close in width and line height to the Windows ones the forms were designed with come
// first, so that texts fit their controls as they did (wider faces or taller lines cut off
// captions and notes); the desktop's own font is the last resort.
QStringList FallbackFamilies(bool monospace) {
    QStringList families =
        monospace ? QStringList{"Liberation Mono", "Cousine", "Nimbus Mono PS", "DejaVu Sans Mono"}
                  : QStringList{"DejaVu Sans Condensed", "Liberation Sans", "Arimo", "Arial",
                                "Nimbus Sans",           "Helvetica"};
    QStringList installed;
    for (const QString& family : families)
        if (QFontDatabase::hasFamily(family))
            installed << family;
    installed << QFontDatabase::systemFont(monospace ? QFontDatabase::FixedFont
                                                     : QFontDatabase::GeneralFont)
                     .family();
    return installed;
}

} // namespace

QFont FontOf(const FontSpec& declared) {
    const QString face = QString::fromStdString(declared.face);
    const bool monospace = face.contains("Courier", Qt::CaseInsensitive);
    QFont font;
    font.setFamilies(QFontDatabase::hasFamily(face) ? QStringList{face}
                                                    : FallbackFamilies(monospace));
    font.setStyleHint(monospace ? QFont::TypeWriter : QFont::SansSerif);
    font.setPointSizeF(declared.points);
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
