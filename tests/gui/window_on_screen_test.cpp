// A window too large for the screen, or declared beyond its edge, opens inside the screen's
// available area at a size that fits it, with every control inside its client area.

#include "gui_fixture.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace tavix::test {
namespace {

// A dialog of a fixed border whose one button lies in its lower right corner.
class CornerDialog : public Form {
public:
    CornerDialog(Geometry outer, Geometry button) : Form("Corner", "Corner") {
        window = outer;
        Declare(Note).Move(120, 120, 1200, 300);
        Declare(Close).Move(button);
        Close.tabIndex = 0;
    }
    Label Note{"Note", "Note"};
    Button Close{"Close", "Close"};
};

TEST(WindowOnScreen, AWindowOpensInsideTheScreenAtASizeThatFitsIt) {
    GuiProgram gui([](const headless::Sandbox&) {});
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const TwipsScale scale;
    struct Case {
        const char* name;
        Geometry outer;
        Geometry button;
    };
    // In twips, by the screen's size: half again as large as the screen with its button in the
    // lower right corner, and a third of the screen placed three quarters of it to the right and
    // below.
    const float width = scale.XTwips(available.width());
    const float height = scale.YTwips(available.height());
    const std::vector<Case> cases = {
        {"larger than the screen",
         {0, 0, width * 1.5f, height * 1.5f},
         {width * 1.5f - 1400, height * 1.5f - 700, 1200, 500}},
        {"beyond the screen's corner",
         {width * 0.75f, height * 0.75f, width / 3, height / 3},
         {120, 600, 1200, 500}},
    };
    for (const Case& c : cases) {
        CornerDialog dialog(c.outer, c.button);
        gui.Run([&] { gui.Runtime().ProgramDialogs().Show(dialog); });
        FormWindow* window = gui.Runtime().WindowOf(dialog);
        ASSERT_NE(window, nullptr) << c.name;
        // The window manager's frame is known once the window is shown.
        QTest::qWait(50);
        const QRect frame = window->frameGeometry();
        EXPECT_TRUE(available.contains(frame))
            << c.name << ": " << frame.width() << "x" << frame.height() << " at " << frame.x()
            << "," << frame.y();
        const QWidget& button = window->ViewOf(dialog.Close)->Widget();
        EXPECT_TRUE(window->ClientArea().rect().contains(button.geometry())) << c.name;
        gui.Run([&] { gui.Runtime().ProgramDialogs().Unload(dialog); });
    }
}

} // namespace
} // namespace tavix::test
