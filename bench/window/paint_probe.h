#pragma once
// What the benchmarks measure of the window (bench/run.sh): with TAVIX_BENCH_PAINT naming a host
// folder, the program reports on standard error the moment the main window is first painted,
// then opens that folder in the Source pane as a user would, reports the moment it does so
// ("open"), the moment the folder's file list is first painted ("list") and the moment the
// opening is through, its status lines shown ("done"), and quits once it has both. Each report
// is one line, "tavix-bench-paint EVENT NANOSECONDS", on the monotonic clock. Without the
// variable nothing is installed.

#include <QObject>

#include <string>

namespace tavix {

class LinuxFileSystem;
class Program;
class QtRuntime;

class PaintProbe : public QObject {
public:
    static void InstallFromEnvironment(Program& program, QtRuntime& runtime, LinuxFileSystem& fs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PaintProbe(Program& program, QtRuntime& runtime, LinuxFileSystem& fs, std::string hostFolder);
    void OpenFolder();
    void QuitOnceThrough();

    enum class Phase { WindowPaint, Opening, ListPaint, Done };

    // The program thread's: reached only inside the event the probe posts.
    Program& program_;
    QtRuntime& runtime_;
    LinuxFileSystem& fs_;
    std::string hostFolder_;
    // Set by that event, read once it is through.
    bool opened_ = false;
    Phase phase_ = Phase::WindowPaint;
    bool opening_ = false; // from the open to the end of its event
    bool listPainted_ = false;
};

} // namespace tavix
