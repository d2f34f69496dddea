// Two commands done in the main window as a user does them: rows clicked with the mouse, a
// button or a menu item pressed, and the real message and input boxes answered by pressing
// their buttons. The files on disk and the rows the lists show are checked afterwards.

#include "box_answerer.h"
#include "gui_fixture.h"
#include "window_gestures.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tavix::test {
namespace {

// Both tests lay out files in a sandbox, select rows in the first file list by mouse, start a
// command and let queued answers deal with the boxes it raises. They then compare the folder's
// names and contents on disk, and the rows on show, with what the command should have left.
// Answers are queued before the command starts, and each Settle comes before the checks that
// depend on it. A file that cannot be opened reads as empty text.
std::string Contents(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in a host folder, in byte order.
std::vector<std::string> NamesIn(const std::string& hostFolder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(hostFolder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no set order, so they are sorted before any
    // comparison.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CommandsInWindow, CopyAsksBeforeReplacingAndCopiesEveryClickedFile) {
    const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt"};
    std::string from;
    std::string to;
    // The setup fills from and to by reference; they are empty until it has run.
    GuiProgram gui([&](const headless::Sandbox& sandbox) {
        sandbox.MakeDir("c:\\from");
        sandbox.MakeDir("c:\\to");
        sandbox.MakeFile("c:\\from\\a.txt", 1000);
        sandbox.MakeFile("c:\\from\\b.txt", 2000);
        sandbox.MakeFile("c:\\from\\c.txt", 3000);
        sandbox.MakeFile("c:\\to\\b.txt", 500);
        from = sandbox.HostPath("c:\\from");
        to = sandbox.HostPath("c:\\to");
    });
    BoxAnswerer boxes;
    Start& start = gui.Main();
    gui.Run([&start] {
        start.Dir1.SetPath("c:\\from");
        start.Dir2.SetPath("c:\\to");
    });
    std::map<std::string, std::string> sourceContents;
    for (const std::string& name : names)
        sourceContents[name] = Contents(from + "/" + name);
    // If the two b.txt files were alike from the start, the check after the copy could not tell a
    // replaced file from one left alone.
    ASSERT_NE(Contents(to + "/b.txt"), sourceContents["b.txt"]);

    auto& file1 = gui.ViewOf<FileListView>(start.File1);
    for (const std::string& name : names)
        ClickRow(file1, name);
    gui.Settle();
    // The command works on the selection, so there is no point in going on unless the three clicks
    // added up to three rows.
    ASSERT_EQ(start.File1.SelectedCount(), 3);

    // Only b.txt is in both folders, so one question is due; another for a.txt or c.txt would be
    // reported as unexpected. The default is No, so the replacement has to come from the click on
    // Yes.
    boxes.Expect("the replace question for b.txt",
                 ClickOnMessageBox({"File already exists. Replace?", "b.txt", QMessageBox::Warning,
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
                                   QMessageBox::Yes));
    QTest::mouseClick(&gui.ViewOf<QPushButton>(start.Command2), Qt::LeftButton);
    gui.Settle();
    boxes.CheckAllAnswered();

    EXPECT_EQ(NamesIn(to), names);
    for (const std::string& name : names) {
        // Comparing inside EXPECT_TRUE keeps whole file contents out of a failure's message. The
        // source is compared as well, since a copy must leave it unchanged.
        EXPECT_TRUE(Contents(to + "/" + name) == sourceContents[name]) << name << " in to";
        EXPECT_TRUE(Contents(from + "/" + name) == sourceContents[name]) << name << " in from";
    }
    EXPECT_EQ(ShownRows(gui.ViewOf<FileListView>(start.File2)), names);
}

TEST(CommandsInWindow, SeriesRenameWithTheDefaultAnswersNumbersTheClickedFiles) {
    std::string photos;
    GuiProgram gui([&](const headless::Sandbox& sandbox) {
        sandbox.MakeDir("c:\\photos");
        sandbox.MakeFile("c:\\photos\\a.txt", 100);
        sandbox.MakeFile("c:\\photos\\b.doc", 200);
        sandbox.MakeFile("c:\\photos\\bb.txt", 300);
        sandbox.MakeFile("c:\\photos\\c", 400);
        photos = sandbox.HostPath("c:\\photos");
    });
    BoxAnswerer boxes;
    Start& start = gui.Main();
    gui.Run([&start] { start.Dir1.SetPath("c:\\photos"); });
    // Contents are taken under the old names now, because those names are gone after the rename.
    std::map<std::string, std::string> before;
    for (const std::string& name : NamesIn(photos))
        before[name] = Contents(photos + "/" + name);

    // bb.txt, listed between the clicked files, is left unselected.
    auto& file1 = gui.ViewOf<FileListView>(start.File1);
    // "b.doc" comes before "bb.txt" because "." sorts below "b". A rename that took the whole
    // range from first to last click would therefore catch bb.txt too.
    ASSERT_EQ(ShownRows(file1), std::vector<std::string>({"a.txt", "b.doc", "bb.txt", "c"}));
    for (const char* name : {"a.txt", "b.doc", "c"})
        ClickRow(file1, name);
    gui.Settle();
    ASSERT_EQ(start.File1.SelectedCount(), 3);

    // Answers are used in the order they are queued, so the root name must be asked before the
    // number. Both keep the text shown, giving root "Series" and start 1.
    boxes.Expect("the root-name question",
                 ClickOkOnInputBox({"Enter the root name.  Do not include extension.  See notes "
                                    "menu before proceeding.",
                                    "Series", "Series"}));
    boxes.Expect("the starting-number question",
                 ClickOkOnInputBox({"Enter the starting number", "Series", "1"}));
    QAction* series = MenuAction(*gui.Window().menuBar(), {"&Source", "Rename", "Series"});
    ASSERT_NE(series, nullptr);
    series->trigger();
    gui.Settle();
    boxes.CheckAllAnswered();

    // Numbers follow the list order and each file keeps its extension: a.txt becomes Series1.txt,
    // b.doc Series2.doc, and c, which has none, Series3. Here "S" sorts before "b" by bytes.
    EXPECT_EQ(NamesIn(photos),
              std::vector<std::string>({"Series1.txt", "Series2.doc", "Series3", "bb.txt"}));
    const std::vector<std::pair<std::string, std::string>> renamed = {
        {"a.txt", "Series1.txt"}, {"b.doc", "Series2.doc"}, {"c", "Series3"}, {"bb.txt", "bb.txt"}};
    for (const auto& [old, now] : renamed)
        EXPECT_TRUE(Contents(photos + "/" + now) == before[old])
            << now << " is not the old " << old;
    // The list compares names folded to lower case, so bb.txt comes before the Series names,
    // unlike in the byte order above.
    EXPECT_EQ(ShownRows(file1),
              std::vector<std::string>({"bb.txt", "Series1.txt", "Series2.doc", "Series3"}));
}

} // namespace
} // namespace tavix::test
