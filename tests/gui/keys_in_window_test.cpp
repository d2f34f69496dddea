// The keys as a user presses them in the windows: Escape closes a dialog, a typed letter finds
// an entry in a list, and each function key runs its command on the pane with the focus.

#include "box_answerer.h"
#include "gui_fixture.h"
#include "window_gestures.h"

#include <QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavix::test {
namespace {

void Folders(const headless::Sandbox& sandbox) {
    sandbox.MakeFile("c:\\work\\apple.txt", 1);
    sandbox.MakeFile("c:\\work\\Banana.txt", 2);
    sandbox.MakeFile("c:\\work\\cherry.txt", 3);
    sandbox.MakeDir("c:\\work\\alpha");
    sandbox.MakeDir("c:\\work\\bravo");
    sandbox.MakeFile("c:\\other\\d.txt", 4);
}

// Makes the window the active one and gives a control's view the keyboard focus, as a click
// on it would.
void Focus(GuiProgram& gui, FormWindow& window, const Control& control) {
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QWidget& widget = window.ViewOf(control)->Widget();
    widget.setFocus(Qt::MouseFocusReason);
    gui.Settle();
    ASSERT_TRUE(widget.hasFocus()) << control.Name();
}

void PressKey(GuiProgram& gui, const Control& focused, Qt::Key key) {
    QTest::keyClick(&gui.Window().ViewOf(focused)->Widget(), key);
    gui.Settle();
}

TEST(KeysInWindow, EscapeClosesEachDialogAsItsCloseButtonDoes) {
    GuiProgram gui(Folders);
    Program& program = gui.TheProgram();
    struct Case {
        const char* name;
        Form* form;
        const char* opener;
        const Control* focused;
    };
    const std::vector<Case> cases = {
        {"About", &program.About(), "About", &program.About().Command1},
        {"Notes", &program.Notes(), "NandS", &program.Notes().Text1},
        {"Disk Copy", &program.DiskCopy(), "diskcopy", &program.DiskCopy().List2},
    };
    for (const Case& c : cases) {
        gui.Run([&] { program.Main().Item(c.opener).UserClick(); });
        FormWindow* window = gui.Runtime().WindowOf(*c.form);
        ASSERT_NE(window, nullptr) << c.name;
        ASSERT_TRUE(window->isVisible()) << c.name;
        Focus(gui, *window, *c.focused);
        QTest::keyClick(&window->ViewOf(*c.focused)->Widget(), Qt::Key_Escape);
        gui.Settle();
        EXPECT_FALSE(c.form->Loaded()) << c.name;
        EXPECT_FALSE(window->isVisible()) << c.name;
    }
    // The main window has no close button of that kind: Escape leaves it as it is.
    Focus(gui, gui.Window(), program.Main().File1);
    PressKey(gui, program.Main().File1, Qt::Key_Escape);
    EXPECT_TRUE(gui.Window().isVisible());
}

TEST(KeysInWindow, ATypedLetterMovesAListToTheNextEntryItBegins) {
    GuiProgram gui(Folders);
    Start& start = gui.Main();
    gui.Run([&] { start.Dir1.SetPath("c:\\work"); });
    Focus(gui, gui.Window(), start.File1);
    QTest::keyClicks(&gui.Window().ViewOf(start.File1)->Widget(), "b");
    gui.Settle();
    EXPECT_EQ(start.File1.FileName(), "Banana.txt");
    QTest::keyClicks(&gui.Window().ViewOf(start.File1)->Widget(), "C");
    gui.Settle();
    EXPECT_EQ(start.File1.FileName(), "cherry.txt");
    EXPECT_EQ(start.File1.SelectedCount(), 0); // the multiple-selection list only moves

    Focus(gui, gui.Window(), start.Dir1);
    QTest::keyClicks(&gui.Window().ViewOf(start.Dir1)->Widget(), "b");
    gui.Settle();
    EXPECT_EQ(start.Dir1.ListIndex(), 1);
    EXPECT_EQ(start.Dir1.Path(), "c:\\work"); // highlighted, not opened
}

// Leaves a box as Escape does: Cancel.
void Escape(QWidget& box) {
    QTest::keyClick(&box, Qt::Key_Escape);
}

// Each key, pressed with the focus on a control of one pane, and what its command must show.
struct KeyCase {
    const char* name;
    Qt::Key key;
    std::function<const Control&(Start&)> focused;
    // Sets the panes up on the program thread before the key.
    std::function<void(Start&)> before;
    // The box the command opens, which is then cancelled; empty for a command that asks
    // nothing.
    std::string box;
    // The file that must exist afterwards, and the one that must be gone, as host paths below
    // the sandbox's c:.
    std::string made;
    std::string gone;
};

TEST(KeysInWindow, EachFunctionKeyRunsItsCommandOnThePaneWithTheFocus) {
    auto inWork = [](Start& start) {
        start.Dir1.SetPath("c:\\work");
        start.Dir2.SetPath("c:\\other");
    };
    const std::vector<KeyCase> cases = {
        {"F5 in the Source pane copies to the Destination", Qt::Key_F5,
         [](Start& s) -> const Control& { return s.File1; },
         [&](Start& s) {
             inWork(s);
             s.File1.UserClick(0);
         },
         "", "other/apple.txt", ""},
        {"F5 in the Destination pane copies to the Source", Qt::Key_F5,
         [](Start& s) -> const Control& { return s.Dir2; },
         [&](Start& s) {
             inWork(s);
             s.File2.UserClick(0);
         },
         "", "work/d.txt", ""},
        {"F6 in the Source pane moves to the Destination", Qt::Key_F6,
         [](Start& s) -> const Control& { return s.Text1; },
         [&](Start& s) {
             inWork(s);
             s.File1.UserClick(2);
         },
         "", "other/cherry.txt", "work/cherry.txt"},
        {"F6 in the Destination pane moves to the Source", Qt::Key_F6,
         [](Start& s) -> const Control& { return s.File2; },
         [&](Start& s) {
             inWork(s);
             s.File2.UserClick(0);
         },
         "", "work/d.txt", "other/d.txt"},
        {"F8 asks before deleting the Destination's selection", Qt::Key_F8,
         [](Start& s) -> const Control& { return s.File2; },
         [&](Start& s) {
             inWork(s);
             s.File2.UserClick(0);
         },
         "Confirm Delete", "other/d.txt", ""},
        {"F2 renames the Source's selected file", Qt::Key_F2,
         [](Start& s) -> const Control& { return s.File1; },
         [&](Start& s) {
             inWork(s);
             s.File1.UserClick(1);
         },
         "New name for Banana.txt", "", ""},
        {"F2 renames the Destination's open folder when no file is selected", Qt::Key_F2,
         [](Start& s) -> const Control& { return s.Drive2; }, inWork, "Change folder name", "", ""},
        {"F7 makes a folder in the Destination pane", Qt::Key_F7,
         [](Start& s) -> const Control& { return s.Dir1; }, inWork, "New Folder", "", ""},
    };
    for (const KeyCase& c : cases) {
        std::string root;
        GuiProgram gui([&root](const headless::Sandbox& sandbox) {
            Folders(sandbox);
            root = sandbox.HostPath("c:\\");
        });
        Start& start = gui.Main();
        gui.Run([&] { c.before(start); });
        BoxAnswerer boxes;
        if (!c.box.empty())
            boxes.Expect(c.box, [title = c.box](QWidget& box) {
                EXPECT_EQ(box.windowTitle().toStdString(), title);
                // Wide enough for its whole title ("New name for ..." names a file).
                EXPECT_GE(box.width(), box.fontMetrics().horizontalAdvance(box.windowTitle()));
                Escape(box);
            });
        const Control& focused = c.focused(start);
        Focus(gui, gui.Window(), focused);
        PressKey(gui, focused, c.key);
        boxes.CheckAllAnswered();
        if (!c.made.empty()) {
            EXPECT_TRUE(std::filesystem::exists(root + "/" + c.made)) << c.name;
        }
        if (!c.gone.empty()) {
            EXPECT_FALSE(std::filesystem::exists(root + "/" + c.gone)) << c.name;
        }
    }
}

TEST(KeysInWindow, TheMenusKeysKeepTheirMeaningWhateverPaneHasTheFocus) {
    std::string root;
    GuiProgram gui([&root](const headless::Sandbox& sandbox) {
        Folders(sandbox);
        root = sandbox.HostPath("c:\\");
    });
    Start& start = gui.Main();
    gui.Run([&] {
        start.Dir1.SetPath("c:\\work");
        start.Dir2.SetPath("c:\\other");
        start.File1.UserClick(0);
        start.File2.UserClick(0);
    });
    // Ctrl+C is the Source's "Copy to destination", even from the Destination's list.
    Focus(gui, gui.Window(), start.File2);
    QTest::keyClick(&gui.Window().ViewOf(start.File2)->Widget(), Qt::Key_C, Qt::ControlModifier);
    gui.Settle();
    EXPECT_TRUE(std::filesystem::exists(root + "/other/apple.txt"));
    EXPECT_FALSE(std::filesystem::exists(root + "/work/d.txt"));
}

} // namespace
} // namespace tavix::test
