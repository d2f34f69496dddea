// The main window drawn from Start's declaration, and the file lists' clicks reaching the model.

#include "gui_fixture.h"
#include "runtime/qt/file_list_view.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace tavix::test {
namespace {

// a.txt of 1.5 KB and b.txt of half a KB: 2 KB in all.
void TwoFiles(const headless::Sandbox& sandbox) {
    sandbox.MakeFile("c:\\a.txt", 1536);
    sandbox.MakeFile("c:\\b.txt", 512);
    sandbox.MakeDir("c:\\docs");
}

void Press(FileListView& view, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at = view.visualRect(view.Items().index(row)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, view.viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, modifiers);
    QMouseEvent release(QEvent::MouseButtonRelease, at, view.viewport()->mapToGlobal(at),
                        Qt::LeftButton, Qt::NoButton, modifiers);
    QApplication::sendEvent(view.viewport(), &press);
    QApplication::sendEvent(view.viewport(), &release);
}

TEST(MainWindow, ShowsTheDeclaredControlsWithTheirCaptions) {
    GuiProgram gui(TwoFiles);
    Start& start = gui.Main();
    FormWindow& window = gui.Window();
    EXPECT_EQ(window.windowTitle(), "Tavix 1.0");

    const std::vector<std::pair<const Button*, const char*>> buttons = {
        {&start.Command2, "COPY"},       {&start.Command1, "MOVE"},
        {&start.Command4, "Delete**"},   {&start.Command5, "Rename"},
        {&start.Command6, "Delete**"},   {&start.Command7, "Rename"},
        {&start.Command9, "New Folder"}, {&start.Command8, "About"},
        {&start.Command3, "Exit"},
    };
    for (const auto& [button, caption] : buttons) {
        auto& view = gui.ViewOf<QPushButton>(*button);
        EXPECT_EQ(view.text(), caption) << button->Name();
        EXPECT_TRUE(view.isVisible()) << button->Name();
    }
    EXPECT_EQ(gui.ViewOf<QLabel>(start.Label1).text(), "Source");
    EXPECT_EQ(gui.ViewOf<QLabel>(start.Label2).text(), "Destination");
    EXPECT_EQ(gui.ViewOf<QLabel>(start.Label3).text(), "0 of 2 files selected  (2. KB)");
    EXPECT_EQ(gui.ViewOf<QLabel>(start.Label5).text(), "0 of 2 files selected  (2. KB)");
    EXPECT_TRUE(gui.ViewOf<QLabel>(start.Label4).text().startsWith("Disk Free Space:  "));
    // The hidden enumerators of the folder routines get no widget at all.
    for (const Control* hidden :
         {static_cast<Control*>(&start.List1), static_cast<Control*>(&start.Dir3),
          static_cast<Control*>(&start.File3)})
        EXPECT_EQ(window.ViewOf(*hidden), nullptr) << hidden->Name();

    QStringList titles;
    for (QAction* title : window.menuBar()->actions())
        titles << title->text().trimmed();
    EXPECT_EQ(titles, QStringList({"&Source", "", "&Destination", "", "&Options", "", "Disk &Copy",
                                   "", "&Notes", "", "E&xit"}));

    // The client area below the menu bar is the form's, and the layout is drawn from it.
    const TwipsScale scale;
    EXPECT_EQ(scale.YPixels(start.ClientHeight()), window.ClientArea().height());
    EXPECT_EQ(gui.ViewOf<QPushButton>(start.Command2).geometry(),
              scale.Rect(start.Command2.Bounds()));
    EXPECT_LT(start.Command2.Bounds().top, 4080.0f); // scaled down: the client is under 5100
}

TEST(MainWindow, ClicksInTheFileListsSelectInTheModel) {
    GuiProgram gui(TwoFiles);
    Start& start = gui.Main();

    // File1 toggles each clicked entry; the click rewrites the selection line.
    auto& file1 = gui.ViewOf<FileListView>(start.File1);
    Press(file1, 0);
    gui.Settle();
    EXPECT_TRUE(start.File1.Selected(0));
    EXPECT_FALSE(start.File1.Selected(1));
    EXPECT_EQ(start.smem, 1536);
    EXPECT_EQ(gui.ViewOf<QLabel>(start.Label3).text(), "1 of 2 files selected  (1.5 KB)");
    EXPECT_TRUE(file1.Items().index(0).data(kSelectedRole).toBool());
    Press(file1, 0);
    gui.Settle();
    EXPECT_FALSE(start.File1.Selected(0));
    EXPECT_EQ(gui.ViewOf<QLabel>(start.Label3).text(), "0 of 2 files selected  (2. KB)");

    // File2 selects one entry per click, and a run with Shift.
    auto& file2 = gui.ViewOf<FileListView>(start.File2);
    Press(file2, 1);
    gui.Settle();
    EXPECT_FALSE(start.File2.Selected(0));
    EXPECT_TRUE(start.File2.Selected(1));
    Press(file2, 0, Qt::ShiftModifier);
    gui.Settle();
    EXPECT_TRUE(start.File2.Selected(0));
    EXPECT_TRUE(start.File2.Selected(1));
    EXPECT_EQ(gui.ViewOf<QLabel>(start.Label5).text(), "2 of 2 files selected  (2. KB)");
}

TEST(MainWindow, MenuShortcutsWorkWhileAListHasTheFocus) {
    GuiProgram gui(TwoFiles);
    Start& start = gui.Main();
    QAction* move = nullptr;
    for (QAction* action : gui.Window().findChildren<QAction*>())
        if (action->shortcut() == QKeySequence("Ctrl+M"))
            move = action;
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->text(), "File(s)");
    EXPECT_EQ(move->shortcutContext(), Qt::WindowShortcut);

    // A focused widget that accepted the override would keep these keys from the menu.
    auto& file1 = gui.ViewOf<FileListView>(start.File1);
    for (QKeyCombination keys :
         {Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_M, Qt::CTRL | Qt::Key_X, Qt::CTRL | Qt::Key_Q}) {
        QKeyEvent override(QEvent::ShortcutOverride, keys.key(), keys.keyboardModifiers());
        override.ignore();
        QApplication::sendEvent(&file1, &override);
        EXPECT_FALSE(override.isAccepted()) << QKeySequence(keys).toString().toStdString();
    }
}

} // namespace
} // namespace tavix::test
