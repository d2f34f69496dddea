// A file list view over a folder of a hundred thousand files: rows are read from the model's
// own list of names on demand, there is no widget or item object per row, and the selection
// shown is the model's.

#include "controls/file_list.h"
#include "controls/form.h"
#include "gui_fixture.h"
#include "linux/linux_file_system.h"
#include "runtime/headless/sandbox.h"
#include "runtime/qt/file_list_view.h"
#include "runtime/qt/form_window.h"
#include "runtime/qt/qt_runtime.h"

#include <QApplication>

#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tavix::test {
namespace {

constexpr int kFiles = 100000;

// A dialog that holds one file list, as the program's forms hold theirs.
class OneFileList : public Form {
public:
    explicit OneFileList(FileSystem& fs)
        : Form("Many", "Many"), files("File2", fs, SelectionMode::Extended) {
        window = {0, 0, 6000, 4500};
        Declare(files).Move(0, 0, 3000, 3000);
    }

    FileList files;
};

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
    // The service and the form are the program thread's; the test looks at them while it idles.
    // The runtime, made last, goes first: the program thread is gone before they are.
    std::optional<LinuxFileSystem> fs;
    std::optional<OneFileList> form;
    QtRuntime runtime;
    auto run = [&runtime](const std::function<void()>& step) { RunStep(runtime, step); };
    runtime.Setup([&] {
        fs.emplace(sandbox.Options());
        form.emplace(*fs);
    });
    run([&] {
        form->files.SetPath("c:\\many");
        runtime.ProgramDialogs().Show(*form);
    });
    FileList& files = form->files;
    ASSERT_EQ(files.ListCount(), kFiles);
    auto& view = dynamic_cast<FileListView&>(*runtime.WindowOf(*form)->ViewOf(files));

    EXPECT_EQ(view.Items().rowCount(), kFiles);
    EXPECT_LT(view.findChildren<QWidget*>().size(), 20);
    EXPECT_EQ(view.Items().index(kFiles - 1).data().toString(), "f099999.dat");
    // The rows are read from the model's own list, not from a copy of it.
    EXPECT_EQ(&view.Items().Names(), files.Names().get());

    // The model's selection is what the rows show, wherever it is changed.
    run([&] { files.SetSelected(kFiles - 1, true); });
    EXPECT_TRUE(view.Items().index(kFiles - 1).data(kSelectedRole).toBool());
    EXPECT_FALSE(view.Items().index(0).data(kSelectedRole).toBool());
    run([&] { files.UserKeyDown(kKeyEnd, 0); });
    EXPECT_EQ(view.currentIndex().row(), kFiles - 1);
    EXPECT_TRUE(view.viewport()->rect().intersects(view.visualRect(view.currentIndex())));

    // A new listing replaces every row at once.
    run([&] { files.SetPattern("f00000?.dat"); });
    EXPECT_EQ(view.Items().rowCount(), 10);

    runtime.Finish([&] {
        form.reset();
        fs.reset();
    });
}

} // namespace
} // namespace tavix::test
