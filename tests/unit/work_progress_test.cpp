// The progress of the work in hand as another thread sees it: every snapshot consistent while the
// program thread writes, a stop asked from another thread met at the next safe point, and a stop
// that outlives no work.

#include "services/error.h"
#include "services/work_progress.h"
#include "support/error_kind.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace tavix {
namespace {

using test::KindOf;

TEST(WorkProgress, NamesEachActivityAsTheWindowShowsIt) {
    EXPECT_EQ(ActivityText(Activity::Copying), "Copying");
    EXPECT_EQ(ActivityText(Activity::Moving), "Moving");
    EXPECT_EQ(ActivityText(Activity::Deleting), "Deleting");
    EXPECT_EQ(ActivityText(Activity::CopyingDisk), "Copying disk");
}

TEST(WorkProgress, CountsInTheUnitOfItsWork) {
    WorkProgress progress;
    progress.Begin(Activity::Deleting, ProgressUnit::Files, 3);
    progress.BeginFile("c:\\junk\\a.txt", "");
    progress.AddBytes(700);
    progress.FileDone();
    progress.BeginFile("c:\\junk\\b.txt", "");
    progress.FileDone();
    ProgressSnapshot deleting = progress.Snapshot();
    EXPECT_TRUE(deleting.running);
    EXPECT_EQ(deleting.activity, Activity::Deleting);
    EXPECT_EQ(deleting.unit, ProgressUnit::Files);
    EXPECT_EQ(deleting.done, 2u);
    EXPECT_EQ(deleting.total, 3u);
    EXPECT_EQ(deleting.file, "c:\\junk\\b.txt");
    EXPECT_EQ(deleting.folder, "");
    progress.End();
    EXPECT_FALSE(progress.Snapshot().running);

    // The next work starts from nothing, its total unknown until it has measured it.
    progress.Begin(Activity::Copying, ProgressUnit::Bytes, std::nullopt);
    ProgressSnapshot measuring = progress.Snapshot();
    EXPECT_EQ(measuring.done, 0u);
    EXPECT_EQ(measuring.total, std::nullopt);
    EXPECT_EQ(measuring.file, "");
    progress.SetTotal(5000);
    progress.BeginFile("c:\\src\\a.txt", "d:\\dst");
    progress.AddBytes(1000);
    progress.AddBytes(1500);
    progress.FileDone();
    ProgressSnapshot copying = progress.Snapshot();
    EXPECT_EQ(copying.done, 2500u);
    EXPECT_EQ(copying.total, 5000u);
    EXPECT_EQ(copying.folder, "d:\\dst");
}

// The program thread copies file after file in chunks while this thread reads: a snapshot never
// shows a file's name with another file's folder, nor bytes of a file after the one it names,
// nor fewer bytes than the files before it hold, and the bytes never go back.
TEST(WorkProgress, EverySnapshotTakenWhileTheWorkGoesOnIsConsistent) {
    constexpr int kFiles = 100000;
    constexpr std::uint64_t kChunk = 1000;
    constexpr std::uint64_t kChunksPerFile = 3;
    const auto fileName = [](int i) { return "c:\\src\\f" + std::to_string(i); };
    const auto folderName = [](int i) { return "d:\\dst\\" + std::to_string(i); };
    WorkProgress progress;
    progress.Begin(Activity::Copying, ProgressUnit::Bytes, kFiles * kChunksPerFile * kChunk);
    std::thread program([&] {
        for (int i = 0; i < kFiles; ++i) {
            progress.BeginFile(fileName(i), folderName(i));
            for (std::uint64_t c = 0; c < kChunksPerFile; ++c)
                progress.AddBytes(kChunk);
            progress.FileDone();
        }
        progress.End();
    });
    std::uint64_t lastDone = 0;
    int snapshots = 0;
    for (bool running = true; running;) {
        const ProgressSnapshot s = progress.Snapshot();
        running = s.running;
        ++snapshots;
        ASSERT_GE(s.done, lastDone);
        lastDone = s.done;
        if (s.file.empty()) {
            ASSERT_EQ(s.done, 0u);
            continue;
        }
        const int i = std::stoi(s.file.substr(fileName(0).size() - 1));
        ASSERT_EQ(s.file, fileName(i));
        ASSERT_EQ(s.folder, folderName(i));
        ASSERT_GE(s.done, static_cast<std::uint64_t>(i) * kChunksPerFile * kChunk) << s.file;
        ASSERT_LE(s.done, static_cast<std::uint64_t>(i + 1) * kChunksPerFile * kChunk) << s.file;
    }
    program.join();
    EXPECT_GT(snapshots, 0);
    EXPECT_EQ(progress.Snapshot().done, kFiles * kChunksPerFile * kChunk);
}

// The window's Cancel, or the runtime's Exit question, asks from its own thread; the program
// thread meets the stop at its next safe point, runs its closing steps whole and ends its work.
TEST(WorkProgress, AStopAskedFromAnotherThreadEndsTheWorkAtItsNextSafePoint) {
    WorkProgress progress;
    ErrorKind metAtSafePoint = ErrorKind::Other;
    std::uint64_t stepsAfterTheStop = 0;
    std::thread program([&] {
        progress.Begin(Activity::Moving, ProgressUnit::Files, std::nullopt);
        metAtSafePoint = KindOf([&] {
            for (;;) {
                progress.SafePoint("c:\\src\\next.txt");
                progress.FileDone();
            }
        });
        // The closing steps run whole, whatever is asked meanwhile.
        progress.BeginClosingSteps();
        progress.RequestStop();
        for (; stepsAfterTheStop < 100; ++stepsAfterTheStop)
            progress.SafePoint("c:\\src\\closing.txt");
        progress.End();
    });
    while (progress.Snapshot().done == 0)
        std::this_thread::yield();
    EXPECT_TRUE(progress.Running());
    progress.RequestStop();
    program.join();
    EXPECT_EQ(metAtSafePoint, ErrorKind::Stopped);
    EXPECT_EQ(stepsAfterTheStop, 100u);
    EXPECT_FALSE(progress.Running());
}

TEST(WorkProgress, AStopStandsOnlyWhileItsWorkRuns) {
    struct Case {
        const char* name;
        std::function<void(WorkProgress&)> steps; // after which a safe point is met
        bool stops;
    };
    const Case cases[] = {
        {"asked during the work",
         [](WorkProgress& p) {
             p.Begin(Activity::Copying, ProgressUnit::Bytes, 10);
             p.RequestStop();
         },
         true},
        {"asked before the work began",
         [](WorkProgress& p) {
             p.RequestStop();
             p.Begin(Activity::Copying, ProgressUnit::Bytes, 10);
         },
         false},
        {"asked after the work before ended",
         [](WorkProgress& p) {
             p.Begin(Activity::Deleting, ProgressUnit::Files, 1);
             p.End();
             p.RequestStop();
             p.Begin(Activity::Copying, ProgressUnit::Bytes, 10);
         },
         false},
        {"asked when no work runs", [](WorkProgress& p) { p.RequestStop(); }, false},
        {"asked in the closing steps",
         [](WorkProgress& p) {
             p.Begin(Activity::CopyingDisk, ProgressUnit::Bytes, 10);
             p.BeginClosingSteps();
             p.RequestStop();
         },
         false},
        {"asked, then the closing steps begin",
         [](WorkProgress& p) {
             p.Begin(Activity::CopyingDisk, ProgressUnit::Bytes, 10);
             p.RequestStop();
             p.BeginClosingSteps();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkProgress progress;
        c.steps(progress);
        EXPECT_EQ(progress.StopRequested(), c.stops);
        if (c.stops)
            EXPECT_EQ(KindOf([&] { progress.SafePoint("c:\\a.txt"); }), ErrorKind::Stopped);
        else
            EXPECT_NO_THROW(progress.SafePoint("c:\\a.txt"));
    }
}

TEST(RunUntilStopped, AStopIsTheEndOfTheWorkAndEveryOtherErrorGoesOn) {
    EXPECT_TRUE(RunUntilStopped([] {}));
    EXPECT_FALSE(RunUntilStopped([] { throw Error(ErrorKind::Stopped, "c:\\a.txt"); }));
    EXPECT_EQ(KindOf([] { RunUntilStopped([] { throw Error(ErrorKind::DiskFull, "d:\\"); }); }),
              ErrorKind::DiskFull);
}

} // namespace
} // namespace tavix
