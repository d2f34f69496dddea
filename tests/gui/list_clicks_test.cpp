// Clicks on the rows at a list's lower edge: the first click of a double click scrolls nothing,
// so the second lands on the same row; an opened folder shows its first subfolders; and the
// row with the focus is framed in each list that has the keyboard focus.

#include "gui_fixture.h"
#include "runtime/qt/dir_list_view.h"
#include "runtime/qt/file_list_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace tavix::test {
namespace {

// More folders and files than the lists show at once, and a deep chain of folders.
void ManyEntries(const headless::Sandbox& sandbox) {
    for (int i = 0; i < 30; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "f%02d", i);
        sandbox.MakeDir(std::string("c:\\work\\") + name);
        sandbox.MakeFile(std::string("c:\\work\\") + name + ".txt", 1);
    }
    sandbox.MakeDir("c:\\a\\b\\c\\d\\e\\first");
    sandbox.MakeDir("c:\\a\\b\\c\\d\\e\\second");
}

// A point of the list's viewport on its lowest pixels, on the row shown there.
QPoint LowerEdge(const QListView& view) {
    return {view.viewport()->width() / 2, view.viewport()->height() - 2};
}

void DoubleClickSecondHalf(QWidget& viewport, QPoint at) {
    const QPointF point(at);
    const QPointF global = viewport.mapToGlobal(point);
    QMouseEvent twice(QEvent::MouseButtonDblClick, point, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&viewport, &twice);
    QApplication::sendEvent(&viewport, &release);
}

TEST(ListClicks, TheFirstClickAtTheLowerEdgeScrollsNothing) {
    GuiProgram gui(ManyEntries);
    Start& start = gui.Main();
    gui.Run([&] {
        start.Dir1.SetPath("c:\\work");
        start.Dir2.SetPath("c:\\work");
    });
    for (QListView* view : {static_cast<QListView*>(&gui.ViewOf<DirListView>(start.Dir1)),
                            static_cast<QListView*>(&gui.ViewOf<FileListView>(start.File2))}) {
        const QPoint edge = LowerEdge(*view);
        const QModelIndex row = view->indexAt(edge);
        ASSERT_TRUE(row.isValid());
        ASSERT_LT(row.row(), view->model()->rowCount() - 1) << "the list must go on below";
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, edge);
        gui.Settle();
        EXPECT_EQ(view->indexAt(edge).row(), row.row()) << view->objectName().toStdString();
    }
    // The second click opens the folder the first one highlighted.
    auto& dirs = gui.ViewOf<DirListView>(start.Dir1);
    const QPoint edge = LowerEdge(dirs);
    const std::string folder = dirs.indexAt(edge).data().toString().toStdString();
    DoubleClickSecondHalf(*dirs.viewport(), edge);
    gui.Settle();
    EXPECT_EQ(start.Dir1.Path(), "c:\\work\\" + folder);
}

TEST(ListClicks, AnOpenedFolderShowsItsFirstSubfolders) {
    GuiProgram gui(ManyEntries);
    Start& start = gui.Main();
    auto& dirs = gui.ViewOf<DirListView>(start.Dir1);
    gui.Run([&] { start.Dir1.SetPath("c:\\a\\b\\c\\d\\e"); });
    // The rows: c:\, a, b, c, d, e, then the subfolders.
    ASSERT_EQ(dirs.model()->rowCount(), 8);
    const QModelIndex first = dirs.model()->index(6, 0);
    EXPECT_EQ(first.data().toString(), "first");
    EXPECT_TRUE(dirs.viewport()->rect().contains(dirs.visualRect(first)));
    EXPECT_TRUE(dirs.viewport()->rect().intersects(dirs.visualRect(dirs.model()->index(5, 0))));
}

TEST(ListClicks, TheRowWithTheFocusIsFramedWhileTheListHasTheFocus) {
    GuiProgram gui(ManyEntries);
    Start& start = gui.Main();
    gui.Run([&] {
        start.Dir1.SetPath("c:\\work");
        start.Dir2.SetPath("c:\\work");
        start.File2.UserClick(3);
    });
    gui.Window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&gui.Window()));
    // File1 has no focused entry yet: its first row, where the keys begin, is framed.
    for (const Control* list :
         {static_cast<const Control*>(&start.Dir1), static_cast<const Control*>(&start.Dir2),
          static_cast<const Control*>(&start.File1), static_cast<const Control*>(&start.File2)}) {
        auto& view = dynamic_cast<QListView&>(gui.Window().ViewOf(*list)->Widget());
        const QModelIndex focused =
            view.currentIndex().isValid() ? view.currentIndex() : view.model()->index(0, 0);
        const QRect row = view.visualRect(focused);
        gui.Window().ViewOf(start.Command8)->Widget().setFocus(Qt::TabFocusReason);
        gui.Settle();
        const QImage before = view.viewport()->grab(row).toImage();
        view.setFocus(Qt::TabFocusReason);
        gui.Settle();
        ASSERT_TRUE(view.hasFocus()) << list->Name();
        EXPECT_NE(view.viewport()->grab(row).toImage(), before) << list->Name();
    }
}

} // namespace
} // namespace tavix::test
