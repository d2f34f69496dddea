#pragma once
// Typing a text into a widget as key events, one character at a time: ASCII through its key,
// any other character as the text of a key the keyboard map does not name, as an input
// method delivers it.

#include <QString>
#include <QTest>
#include <QWidget>

namespace tavix::soak {

inline void Type(QWidget& widget, const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            QTest::keyClick(&widget, static_cast<char>(c.unicode()));
            continue;
        }
        // A character beyond the basic plane is one key's text, both halves of its pair.
        const qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, &widget, Qt::Key_unknown, text.mid(i, length),
                            Qt::NoModifier);
        i += length - 1;
    }
}

} // namespace tavix::soak
