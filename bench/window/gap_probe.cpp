/*
 * Measures the longest time the main window goes without a repaint while one work, named by an
 * environment variable, runs. An application-wide event filter waits for the window's first paint,
 * then starts a repaint timer and hands the work to the runtime. While the work runs, each paint
 * of that window closes one gap and opens the next. At the end the longest gap goes to standard
 * error in nanoseconds and the application exits.
 */
#include "gap_probe.h"

#include "linux/linux_file_system.h"
#include "program/program.h"
#include "runtime/qt/qt_runtime.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace tavix {

namespace {

// As often as the user's own gestures ask the window to redraw, and well below the gap measured.
constexpr std::chrono::milliseconds kRepaintEvery{10};

// An unset variable reads as an empty one, so no std::string is built from a null pointer.
const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? "" : value;
}

// The folder part and the name of a Windows path.
std::pair<std::string, std::string> Split(const std::string& path) {
    // For example, C:\a\b.txt gives C:\a and b.txt.
    const std::size_t slash = path.rfind('\\');
    return {path.substr(0, slash), path.substr(slash + 1)};
}

} // namespace

void GapProbe::InstallFromEnvironment(Program& program, QtRuntime& runtime, LinuxFileSystem& fs) {
    const std::string work = Variable("TAVIX_BENCH_GAP");
    if (work.empty())
        return;
    // Owned by the application, which outlives every window it watches.
    auto* probe = new GapProbe(program, runtime, fs, work, Variable("TAVIX_BENCH_FROM"),
                               Variable("TAVIX_BENCH_TO"));
    probe->setParent(qApp);
    qApp->installEventFilter(probe);
}

GapProbe::GapProbe(Program& program, QtRuntime& runtime, LinuxFileSystem& fs, std::string work,
                   std::string from, std::string to)
    : program_(program), runtime_(runtime), fs_(fs), work_(std::move(work)), from_(std::move(from)),
      to_(std::move(to)) {
    repaint_.setInterval(kRepaintEvery);
}

bool GapProbe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint || !watched->isWidgetType())
        return false;
    auto& widget = *static_cast<QWidget*>(watched);
    // The main window itself: every repaint asked of it paints it first.
    if (!widget.isWindow() || widget.objectName() != "Start")
        return false;
    const Clock::time_point now = Clock::now();
    // Paints at 0, 12 and 95 ms after the start make gaps of 12 and 83 ms, so 83 is kept.
    if (measuring_)
        longest_ = std::max(longest_, now - lastPaint_);
    lastPaint_ = now;
    if (!started_) {
        started_ = true;
        // The zero delay lets this first paint finish before the work begins; started_ keeps later
        // paints from starting it again.
        QTimer::singleShot(0, this, [this, &widget] { StartWork(widget); });
    }
    // Never consumes the event, so the window still paints.
    return false;
}

void GapProbe::StartWork(QWidget& window) {
    // With the window as context, Qt drops the connection when the window is destroyed, so the
    // captured reference is not used after that.
    connect(&repaint_, &QTimer::timeout, &window, [&window] { window.update(); });
    repaint_.start();
    measuring_ = true;
    // Leaves the time between the first paint and this point out of the first gap.
    lastPaint_ = Clock::now();
    runtime_.Dispatch([this] { RunWork(); }, [this] { Report(); });
}

void GapProbe::RunWork() {
    std::optional<std::string> from = fs_.WindowsPath(from_);
    std::optional<std::string> to = fs_.WindowsPath(to_);
    // Only "open" can do without a destination.
    found_ = from && (work_ == "open" || to);
    if (!found_)
        return;
    Start& start = program_.Main();
    if (work_ == "open") {
        start.Dir1.SetPath(*from);
        return;
    }
    start.Dir2.SetPath(*to);
    if (work_ == "copytree") {
        start.Dir1.SetPath(*from);
        start.Item("scopyfolder").UserClick();
        return;
    }
    // Every other work name ends here, acting on a single file picked by name from the list.
    const auto [folder, name] = Split(*from);
    start.Dir1.SetPath(folder);
    for (int i = 0; i < start.File1.ListCount(); ++i)
        if (start.File1.List(i) == name)
            start.File1.UserClick(i);
    start.Command2.UserClick();
}

void GapProbe::Report() {
    measuring_ = false;
    repaint_.stop();
    if (!found_) {
        std::fprintf(stderr, "tavix-bench-gap: %s or %s is on no drive\n", from_.c_str(),
                     to_.c_str());
        QApplication::exit(1);
        return;
    }
    // The time from the last repaint to the end of the work counts too.
    longest_ = std::max(longest_, Clock::now() - lastPaint_);
    std::fprintf(stderr, "tavix-bench-gap %lld\n",
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::nanoseconds>(longest_).count()));
    std::fflush(stderr);
    QApplication::exit(0);
}

} // namespace tavix
