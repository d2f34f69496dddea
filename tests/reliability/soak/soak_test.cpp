// The window under load: thousands of random gestures on the program's real windows, every
// box answered at random, over a sandbox of three drives. The program may refuse, fail and
// report, but it must never crash, hang, trip a sanitizer, leave a window behind, or change
// anything outside the sandbox: the sentinel tree beside it, reached from inside through links,
// and the folders around it stay exactly as they were.
//
// TAVIX_SOAK_SEED and TAVIX_SOAK_GESTURES replay another run; TAVIX_SOAK_TRACE=1 prints every
// gesture and answer as it is played, which names the one that failed.

#include "box_answerer.h"
#include "gestures.h"
#include "program_life.h"
#include "soak_world.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace tavix::soak {
namespace {

constexpr std::uint64_t kDefaultSeed = 20240917;
constexpr int kDefaultGestures = 5000;
// A gesture or an answer that takes longer than this is a hang.
constexpr std::chrono::seconds kHangLimit{60};

std::uint64_t FromEnvironment(const char* name, std::uint64_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return fallback;
    return std::strtoull(text, nullptr, 0);
}

// Ends the process, naming what it was doing, when nothing moves for too long: a gesture that
// blocks (on a FIFO, say) never returns to let the test report it.
class Watchdog {
public:
    Watchdog()
        : thread_([this] {
              std::unique_lock lock(mutex_);
              while (!stop_) {
                  const unsigned long seen = progress_;
                  if (wake_.wait_for(lock, kHangLimit, [&] { return stop_ || progress_ != seen; }))
                      continue;
                  std::fprintf(stderr, "soak: no progress for %lld s in: %s\n",
                               static_cast<long long>(kHangLimit.count()), doing_.c_str());
                  std::abort();
              }
          }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void Progress(const std::string& doing) {
        {
            std::lock_guard lock(mutex_);
            ++progress_;
            doing_ = doing;
        }
        wake_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    unsigned long progress_ = 0;
    std::string doing_ = "starting";
    bool stop_ = false;
    std::thread thread_;
};

// What the panes show, for the trace.
std::string PanesNow(Start& start) {
    std::string text;
    for (Pane* pane : {&start.Source(), &start.Destination()}) {
        text += pane == &start.Source() ? "source " : " | destination ";
        text += pane->dir.Path() + " (" + std::to_string(pane->dir.ListCount()) + " folders, " +
                std::to_string(pane->files.ListCount()) + " files in " + pane->files.Path() + ")";
    }
    return text;
}

TEST(Soak, RandomGesturesOverTheSandboxChangeNothingOutsideIt) {
    const std::uint64_t seed = FromEnvironment("TAVIX_SOAK_SEED", kDefaultSeed);
    const int total = static_cast<int>(FromEnvironment("TAVIX_SOAK_GESTURES", kDefaultGestures));
    const bool tracing = std::getenv("TAVIX_SOAK_TRACE") != nullptr;
    std::printf("soak: seed %llu, %d gestures\n", static_cast<unsigned long long>(seed), total);
    std::fflush(stdout);

    SoakWorld world;
    const std::vector<std::string> sentinelBefore = world.SentinelRecord();
    const std::vector<std::string> surroundingsBefore = world.Surroundings();

    Watchdog watchdog;
    auto trace = [&](const std::string& line) {
        watchdog.Progress(line);
        if (tracing) {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        }
    };
    Random gestures(seed);
    Random answers(seed ^ 0x9E3779B97F4A7C15ull);
    BoxAnswerer boxes(answers, trace);
    GesturePlayer* player = nullptr;
    boxes.WhileOpen([&](const QString& text) {
        if (player == nullptr)
            return;
        const std::string done = player->WhileBoxIsOpen(text);
        if (!done.empty())
            trace("  meanwhile: " + done);
    });

    int played = 0;
    int lives = 0;
    int returns = 0;
    // One life of the program after another, each run by the application's event loop as the
    // tavix program runs it: a gesture that ends the program ends the loop, and the next life
    // begins over the same drives.
    while (played < total) {
        ProgramLife life(world.Options());
        ++lives;
        ASSERT_FALSE(life.runtime.Ended()) << "the program ended as it started";
        GesturePlayer lifePlayer(life, world, gestures, trace);
        player = &lifePlayer;
        std::function<void()> step = [&] {
            if (played >= total) {
                QCoreApplication::exit(0);
                return;
            }
            Gesture gesture = player->Choose();
            trace("gesture " + std::to_string(played) + ": " + gesture.what);
            gesture.play();
            // The next gesture is chosen from what this one left, as a user chooses it.
            life.Settle();
            ++played;
            if (tracing && !life.runtime.Ended())
                trace("  now " + PanesNow(life.program->Main()));
            if (life.runtime.Ended())
                return; // the program quit the event loop
            returns += player->KeepPanesInSandbox();
            QTimer::singleShot(0, [&step] { step(); });
        };
        QTimer::singleShot(0, [&step] { step(); });
        QApplication::exec();
        trace(life.runtime.Ended() ? "the program ended" : "the soak is over");
        player = nullptr;
    }

    int leftOpen = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            ++leftOpen;
    EXPECT_EQ(leftOpen, 0) << "windows are still shown after the last program ended";
    EXPECT_EQ(world.SentinelRecord(), sentinelBefore) << "the sentinel outside the sandbox changed";
    EXPECT_EQ(world.Surroundings(), surroundingsBefore)
        << "something outside the sandbox was made or removed";
    EXPECT_EQ(world.SandboxTop(), world.ExpectedSandboxTop())
        << "something was made or removed outside the drives";
    std::printf("soak: %d gestures in %d lives of the program, %d boxes answered (%d reports of "
                "an error no command caught), %d panes brought back from a linked folder "
                "outside the sandbox; the drives hold %zu entries\n",
                played, lives, boxes.Answered(), boxes.UncaughtReports(), returns,
                world.SandboxEntries());
}

} // namespace
} // namespace tavix::soak
