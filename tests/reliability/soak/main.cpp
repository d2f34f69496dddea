// The soak test runs in one QApplication, on the offscreen platform that ctest selects. The
// program's windows come and go inside it, one program after another.

#include <QApplication>
#include <QString>

#include <gtest/gtest.h>

namespace {

QtMessageHandler defaultHandler = nullptr;

// The offscreen platform says, for each of thousands of windows shown, what it cannot do
// (raise a window, grab the keyboard); every other message is kept.
void KeepingUsefulMessages(QtMsgType type, const QMessageLogContext& context,
                           const QString& message) {
    if (message.startsWith(QStringLiteral("This plugin does not support")))
        return;
    defaultHandler(type, context, message);
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    defaultHandler = qInstallMessageHandler(KeepingUsefulMessages);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
