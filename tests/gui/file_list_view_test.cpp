// A file list view over a folder of a hundred thousand files: rows are read from the model on
// demand, there is no widget or item object per row, and the selection shown is the model's.

#include "controls/file_list.h"
#include "linux/linux_file_system.h"
#include "runtime/headless/sandbox.h"
#include "runtime/qt/file_list_view.h"
#include "runtime/qt/qt_dialogs.h"

#include <QApplication>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tavix::test {
namespace {

constexpr int kFiles = 100000;

TEST(FileListView, ShowsAHundredThousandNamesWithoutAWidgetPerRow) {
    headless::Sandbox sandbox({});
    sandbox.MakeDir("c:\\many");
    const std::string folder = sandbox.HostPath("c:\\many");
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/f%06d.dat", i);
        int fd = ::open((folder + name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    LinuxFileSystem fs(sandbox.Options());
    QtDialogs dialogs;
    FileList files("File2", fs, SelectionMode::Extended);
    files.SetPath("c:\\many");
    ASSERT_EQ(files.ListCount(), kFiles);

    QWidget parent;
    parent.resize(400, 300);
    files.Move(0, 0, 3000, 3000);
    auto* view = new FileListView(files, parent, {dialogs, TwipsScale(96, 96)});
    parent.show();
    QApplication::processEvents();

    EXPECT_EQ(view->Items().rowCount(), kFiles);
    EXPECT_LT(view->findChildren<QWidget*>().size(), 20);
    EXPECT_EQ(view->Items().index(kFiles - 1).data().toString(), "f099999.dat");

    // The model's selection is what the rows show, wherever it is changed.
    files.SetSelected(kFiles - 1, true);
    EXPECT_TRUE(view->Items().index(kFiles - 1).data(kSelectedRole).toBool());
    EXPECT_FALSE(view->Items().index(0).data(kSelectedRole).toBool());
    files.UserKeyDown(kKeyEnd, 0);
    EXPECT_EQ(view->currentIndex().row(), kFiles - 1);
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(view->currentIndex())));

    // A new listing replaces every row at once.
    files.SetPattern("f00000?.dat");
    EXPECT_EQ(view->Items().rowCount(), 10);
}

} // namespace
} // namespace tavix::test
