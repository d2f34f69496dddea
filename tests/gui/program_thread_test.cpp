// The program on its own thread: its events are taken one at a time in the order they were
// given, also while it waits on a box; a gesture given while it is busy waits, and reaches what
// the user aimed at or nothing; and the runtime can always be finished, even while the program
// waits on a box, without waiting for ever.

#include "box_answerer.h"
#include "gui_fixture.h"
#include "window_gestures.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tavix::test {
namespace {

void TwoFolders(const headless::Sandbox& sandbox) {
    sandbox.MakeDir("c:\\first");
    sandbox.MakeFile("c:\\first\\a.txt", 100);
    sandbox.MakeFile("c:\\first\\b.txt", 200);
    sandbox.MakeDir("c:\\second");
    sandbox.MakeFile("c:\\second\\x.txt", 300);
    sandbox.MakeFile("c:\\second\\y.txt", 400);
}

constexpr const char* kWaitPrompt = "The program waits here.";

// An event that keeps the program busy until its box is answered, the program's own way of
// waiting for the user.
void WaitOnABox(GuiProgram& gui) {
    Start& start = gui.Main();
    gui.Runtime().Dispatch(
        [&start] { start.Ui().MessageBox(kWaitPrompt, MessageStyle::OkInformation, "Wait"); });
}

// Runs `meanwhile` while the box of WaitOnABox is open, then clicks its OK.
BoxAnswerer::Answer WhileTheBoxIsOpen(std::function<void()> meanwhile) {
    return [meanwhile](QWidget& widget) {
        auto& box = dynamic_cast<QMessageBox&>(widget);
        ASSERT_EQ(box.text().toStdString(), kWaitPrompt);
        meanwhile();
        QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    };
}

TEST(ProgramThread, TakesEventsOneAtATimeInTheirOrderOnAThreadOfItsOwn) {
    GuiProgram gui(TwoFolders);
    Start& start = gui.Main();
    BoxAnswerer boxes;
    // Written by the events on the program thread; read here while it waits or idles.
    std::vector<std::string> taken;
    std::thread::id programThread;
    gui.Runtime().Dispatch([&] {
        programThread = std::this_thread::get_id();
        taken.push_back("asks");
        start.Ui().MessageBox(kWaitPrompt, MessageStyle::OkInformation, "Wait");
        taken.push_back("answered");
    });
    gui.Runtime().Dispatch([&] { taken.push_back("next"); });
    boxes.Expect("the box the first event waits on",
                 WhileTheBoxIsOpen([&] { EXPECT_EQ(taken, std::vector<std::string>({"asks"})); }));
    gui.Settle();
    boxes.CheckAllAnswered();
    EXPECT_EQ(taken, std::vector<std::string>({"asks", "answered", "next"}));
    EXPECT_NE(programThread, std::this_thread::get_id());
}

TEST(ProgramThread, AClickOnAListingReplacedMeanwhileSelectsNothing) {
    GuiProgram gui(TwoFolders);
    Start& start = gui.Main();
    gui.Run([&start] { start.Dir1.SetPath("c:\\first"); });
    auto& file1 = gui.ViewOf<FileListView>(start.File1);
    ASSERT_EQ(ShownRows(file1), std::vector<std::string>({"a.txt", "b.txt"}));

    BoxAnswerer boxes;
    boxes.Expect("the box the program waits on", WhileTheBoxIsOpen([] {}));
    WaitOnABox(gui);
    gui.Runtime().Dispatch([&start] { start.Dir1.SetPath("c:\\second"); });
    // Aimed at a.txt; by the time the program takes it, the list shows another folder.
    ClickRow(file1, "a.txt");
    gui.Settle();
    boxes.CheckAllAnswered();

    EXPECT_EQ(ShownRows(file1), std::vector<std::string>({"x.txt", "y.txt"}));
    EXPECT_EQ(start.File1.SelectedCount(), 0);
}

TEST(ProgramThread, AClickOnAWindowClosedMeanwhileMissesTheWindowShownAfterIt) {
    GuiProgram gui(TwoFolders);
    Form1& about = gui.TheProgram().About();
    QAction* showAbout = MenuAction(*gui.Window().menuBar(), {"&Notes", "&About"});
    ASSERT_NE(showAbout, nullptr);
    showAbout->trigger();
    gui.Settle();
    QPointer<FormWindow> first = gui.Runtime().WindowOf(about);
    ASSERT_FALSE(first.isNull());
    auto* ok = dynamic_cast<QPushButton*>(&first->ViewOf(about.Command1)->Widget());
    ASSERT_NE(ok, nullptr);

    BoxAnswerer boxes;
    boxes.Expect("the box the program waits on", WhileTheBoxIsOpen([] {}));
    WaitOnABox(gui);
    // OK closes the first About window; the menu shows it again in a second one; the second
    // click on OK was made on the first.
    QTest::mouseClick(ok, Qt::LeftButton);
    showAbout->trigger();
    QTest::mouseClick(ok, Qt::LeftButton);
    gui.Settle();
    boxes.CheckAllAnswered();

    FormWindow* shown = gui.Runtime().WindowOf(about);
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, first.data());
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(about.Loaded());
}

TEST(ProgramThread, WhatIsTypedWhileTheProgramIsBusyStaysTyped) {
    GuiProgram gui(TwoFolders);
    Start& start = gui.Main();
    gui.Run([&start] { start.Dir1.SetPath("c:\\first"); });
    auto& text1 = gui.ViewOf<QLineEdit>(start.Text1);
    text1.setFocus(Qt::OtherFocusReason);
    text1.selectAll();

    // "a" is taken before the box, "ab" after it: while the box is open the box shows what the
    // first edit left, and the second is still on its way.
    BoxAnswerer boxes;
    boxes.Expect("the box the program waits on",
                 WhileTheBoxIsOpen([&] { EXPECT_EQ(text1.text(), "ab"); }));
    QTest::keyClick(&text1, Qt::Key_A);
    WaitOnABox(gui);
    QTest::keyClick(&text1, Qt::Key_B);
    gui.Settle();
    boxes.CheckAllAnswered();

    EXPECT_EQ(text1.text(), "ab");
    EXPECT_EQ(start.Text1.Text(), "ab");
    EXPECT_EQ(start.File1.Pattern(), "ab");
}

TEST(ProgramThread, KeysPressedFasterThanTheProgramTakesThemEachMoveTheFocusOnce) {
    constexpr int kFiles = 50;
    constexpr int kPresses = 30;
    GuiProgram gui([](const headless::Sandbox& sandbox) {
        sandbox.MakeDir("c:\\many");
        for (int i = 0; i < kFiles; ++i)
            sandbox.MakeFile("c:\\many\\f" + std::to_string(100 + i) + ".txt", 10);
    });
    Start& start = gui.Main();
    gui.Run([&start] { start.Dir2.SetPath("c:\\many"); });
    auto& file2 = gui.ViewOf<FileListView>(start.File2);
    file2.setFocus(Qt::OtherFocusReason);
    // Each press is given while the program may still be taking the ones before, and the
    // window shows what those did meanwhile.
    for (int press = 0; press < kPresses; ++press) {
        QTest::keyClick(&file2, Qt::Key_Down);
        QCoreApplication::processEvents();
    }
    gui.Settle();

    // From no focus, the first Down focuses the first file and each next one the file below.
    EXPECT_EQ(start.File2.ListIndex(), kPresses - 1);
    EXPECT_EQ(start.File2.SelectedCount(), 1);
    EXPECT_TRUE(start.File2.Selected(kPresses - 1));
    EXPECT_EQ(file2.currentIndex().row(), kPresses - 1);
    EXPECT_TRUE(file2.Items().index(kPresses - 1).data(kSelectedRole).toBool());
}

TEST(ProgramThread, FinishingWhileTheProgramWaitsOnABoxEndsTheProgram) {
    auto gui = std::make_unique<GuiProgram>(TwoFolders);
    Start& start = gui->Main();
    std::vector<std::string> taken;
    gui->Runtime().Dispatch([&] {
        taken.push_back("asks");
        start.Ui().MessageBox(kWaitPrompt, MessageStyle::OkInformation, "Wait");
        taken.push_back("answered");
    });
    BoxAnswerer boxes;
    boxes.Expect("the box the program waits on", [&gui](QWidget&) { gui->Runtime().Finish(); });
    gui->Settle();
    boxes.CheckAllAnswered();
    EXPECT_TRUE(gui->Runtime().Ended());
    EXPECT_EQ(taken, std::vector<std::string>({"asks"}));
    gui.reset();
}

} // namespace
} // namespace tavix::test
