// A long copy in the main window, stopped by the user as a user stops it: the Cancel of the
// progress window, or the main window's close box answered Yes. Afterwards the real folders are
// read: nothing torn, nothing half placed, nothing of the copy's own left behind.

#include "box_answerer.h"
#include "gui_fixture.h"
#include "window_gestures.h"

#include "runtime/qt/progress_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavix::test {
namespace {

namespace fs = std::filesystem;

// Enough data that the copy is still at work when the progress window opens: one file of real
// bytes, no holes, under many names (hard links), so that it is written once and copied many
// times.
constexpr std::size_t kFileBytes = 256u << 20;
constexpr int kNames = 24;

// A guard against a test that would hang, never a measure: the conditions waited for come long
// before it.
constexpr std::chrono::minutes kGiveUpAfter{2};

void WriteRandomFile(const std::string& hostPath) {
    std::mt19937_64 random(2024);
    std::vector<std::uint64_t> block((1u << 20) / sizeof(std::uint64_t));
    std::ofstream out(hostPath, std::ios::binary);
    for (std::size_t written = 0; written < kFileBytes; written += block.size() * 8) {
        std::generate(block.begin(), block.end(), random);
        out.write(reinterpret_cast<const char*>(block.data()),
                  static_cast<std::streamsize>(block.size() * 8));
    }
}

bool SameBytes(const std::string& a, const std::string& b) {
    if (fs::file_size(a) != fs::file_size(b))
        return false;
    std::ifstream inA(a, std::ios::binary);
    std::ifstream inB(b, std::ios::binary);
    std::vector<char> bufferA(1 << 20);
    std::vector<char> bufferB(1 << 20);
    while (inA && inB) {
        inA.read(bufferA.data(), static_cast<std::streamsize>(bufferA.size()));
        inB.read(bufferB.data(), static_cast<std::streamsize>(bufferB.size()));
        if (inA.gcount() != inB.gcount() ||
            !std::equal(bufferA.begin(), bufferA.begin() + inA.gcount(), bufferB.begin()))
            return false;
    }
    return true;
}

std::vector<std::string> NamesIn(const std::string& hostFolder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(hostFolder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs the event loop until `met` holds; false when it never did.
bool WaitUntil(const std::function<bool()>& met) {
    const auto giveUp = std::chrono::steady_clock::now() + kGiveUpAfter;
    while (!met()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

std::vector<std::string> LinesOf(const ProgressWindow& window) {
    std::vector<std::string> lines;
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible())
            lines.push_back(label->text().toStdString());
    return lines;
}

bool Shows(const ProgressWindow& window, const std::string& line) {
    const std::vector<std::string> lines = LinesOf(window);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A folder of many names of one large file, all clicked in the source list, and an empty
// target folder in the other pane.
class LongCopy {
public:
    LongCopy()
        : gui_([this](const headless::Sandbox& sandbox) {
              sandbox.MakeDir("c:\\from");
              sandbox.MakeDir("c:\\to");
              from_ = sandbox.HostPath("c:\\from");
              to_ = sandbox.HostPath("c:\\to");
              WriteRandomFile(from_ + "/" + Name(0));
              for (int i = 1; i < kNames; ++i)
                  fs::create_hard_link(from_ + "/" + Name(0), from_ + "/" + Name(i));
              original_ = sandbox.HostPath("c:\\") + "/original.bin";
              fs::copy_file(from_ + "/" + Name(0), original_);
          }) {
        Start& start = gui_.Main();
        gui_.Run([&start] {
            start.Dir1.SetPath("c:\\from");
            start.Dir2.SetPath("c:\\to");
        });
        auto& file1 = gui_.ViewOf<FileListView>(start.File1);
        for (int i = 0; i < kNames; ++i)
            ClickRow(file1, Name(i));
        gui_.Settle();
    }

    static std::string Name(int i) { return "part" + std::to_string(10 + i) + ".bin"; }
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < kNames; ++i)
            names.push_back(Name(i));
        return names;
    }

    GuiProgram& Gui() { return gui_; }
    int Selected() { return gui_.Main().File1.SelectedCount(); }

    // Presses the source pane's Copy and waits for the progress window.
    ProgressWindow* StartCopy() {
        QTest::mouseClick(&gui_.ViewOf<QPushButton>(gui_.Main().Command2), Qt::LeftButton);
        if (!WaitUntil([this] { return gui_.Runtime().Progress() != nullptr; }))
            return nullptr;
        return gui_.Runtime().Progress();
    }

    // Every name in the origin is still the whole file.
    void ExpectOriginWhole() const {
        EXPECT_EQ(NamesIn(from_), Names());
        for (const std::string& name : Names())
            EXPECT_TRUE(SameBytes(from_ + "/" + name, original_)) << name << " in from";
    }
    // Every name in the target is one the copy places, and a whole copy; nothing else is there.
    // Returns the names placed.
    std::vector<std::string> ExpectTargetWholeOrAbsent() const {
        const std::vector<std::string> placed = NamesIn(to_);
        const std::vector<std::string> names = Names();
        for (const std::string& name : placed) {
            EXPECT_TRUE(std::find(names.begin(), names.end(), name) != names.end())
                << name << " is no file of the copy";
            EXPECT_TRUE(SameBytes(to_ + "/" + name, original_)) << name << " in to is torn";
        }
        return placed;
    }

private:
    std::string from_;
    std::string to_;
    std::string original_;
    GuiProgram gui_;
};

TEST(ProgressWindow, FiguresCountBytesOrFiles) {
    struct Case {
        const char* name;
        ProgressUnit unit;
        std::uint64_t done;
        std::optional<std::uint64_t> total;
        const char* shown;
    };
    constexpr std::uint64_t kGiB = 1024ull * 1024 * 1024;
    const Case cases[] = {
        {"GigabytesWithOneDecimal", ProgressUnit::Bytes, kGiB * 1709 / 1000, 8 * kGiB,
         "1.7 GB of 8.0 GB"},
        {"KilobytesAsTheSelectionLineWritesThem", ProgressUnit::Bytes, 1536, std::nullopt,
         "1.5 KB"},
        {"FilesOfAKnownTotal", ProgressUnit::Files, 3, 10, "3 of 10 files"},
        {"FilesOfAnUnknownTotal", ProgressUnit::Files, 4, std::nullopt, "4 files"},
    };
    for (const Case& c : cases) {
        ProgressSnapshot snapshot;
        snapshot.unit = c.unit;
        snapshot.done = c.done;
        snapshot.total = c.total;
        EXPECT_EQ(FiguresText(snapshot), c.shown) << c.name;
    }
}

TEST(ProgressWindow, CancelStopsTheCopyAtAFileBoundaryAndTheListsShowTheDisk) {
    LongCopy copy;
    ASSERT_EQ(copy.Selected(), kNames);
    BoxAnswerer boxes;

    ProgressWindow* window = copy.StartCopy();
    ASSERT_NE(window, nullptr) << "the progress window never opened";
    ASSERT_TRUE(WaitUntil([window] { return Shows(*window, "Copying"); }))
        << "the window shows no activity";
    ASSERT_TRUE(WaitUntil([window] { return Shows(*window, "to c:\\to"); }))
        << "the window never named the target folder";
    // The user is asked to act on the progress window: the hourglass covers the main window only.
    EXPECT_EQ(copy.Gui().Window().cursor().shape(), Qt::WaitCursor);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);

    auto* cancel = window->findChild<QPushButton*>();
    ASSERT_NE(cancel, nullptr);
    ASSERT_EQ(cancel->text(), "Cancel");
    QTest::mouseClick(cancel, Qt::LeftButton);
    copy.Gui().Settle();
    ASSERT_TRUE(WaitUntil([&copy] { return copy.Gui().Runtime().Progress() == nullptr; }))
        << "the progress window outlived the command";
    boxes.CheckAllAnswered();

    copy.ExpectOriginWhole();
    const std::vector<std::string> placed = copy.ExpectTargetWholeOrAbsent();
    EXPECT_LT(placed.size(), static_cast<std::size_t>(kNames)) << "the copy was not stopped";
    Start& start = copy.Gui().Main();
    EXPECT_EQ(ShownRows(copy.Gui().ViewOf<FileListView>(start.File2)), placed);
    EXPECT_EQ(ShownRows(copy.Gui().ViewOf<FileListView>(start.File1)), LongCopy::Names());
    EXPECT_EQ(copy.Gui().Window().cursor().shape(), Qt::ArrowCursor);
}

// The ways to end the program while it copies: the main window's close box, and the Exit
// item's keys pressed while the progress window has the focus.
TEST(ProgressWindow, EndingTheProgramDuringACopyAndAnsweringYesEndsAtAFileBoundary) {
    struct Way {
        const char* name;
        std::function<void(LongCopy&, ProgressWindow&)> end;
    };
    const Way ways[] = {
        {"the main window's close box",
         [](LongCopy& copy, ProgressWindow&) { copy.Gui().Window().close(); }},
        {"Ctrl+Q on the progress window",
         [](LongCopy&, ProgressWindow& window) {
             window.activateWindow();
             QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        LongCopy copy;
        ASSERT_EQ(copy.Selected(), kNames);
        BoxAnswerer boxes;

        ProgressWindow* window = copy.StartCopy();
        ASSERT_NE(window, nullptr) << "the progress window never opened";
        boxes.Expect(
            "the question before stopping the work",
            ClickOnMessageBox({"Stop the work in progress and exit?", "Tavix", QMessageBox::Warning,
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
                              QMessageBox::Yes));
        // A New Folder pressed meanwhile waits behind the copy; the end comes before it, or it
        // would ask for the folder's name first.
        QTest::mouseClick(&copy.Gui().ViewOf<QPushButton>(copy.Gui().Main().Command9),
                          Qt::LeftButton);
        way.end(copy, *window);
        ASSERT_TRUE(WaitUntil([&copy] { return copy.Gui().Runtime().Ended(); }))
            << "the program did not end";
        boxes.CheckAllAnswered();

        copy.ExpectOriginWhole();
        const std::vector<std::string> placed = copy.ExpectTargetWholeOrAbsent();
        EXPECT_LT(placed.size(), static_cast<std::size_t>(kNames)) << "the copy was not stopped";
    }
}

} // namespace
} // namespace tavix::test
