#pragma once
// How long the main window goes without a repaint while the program works (bench/run.sh). With
// TAVIX_BENCH_GAP naming a work ("copy": a file into a folder, "copytree": a folder into a
// folder, "open": opening a folder in the Source pane), TAVIX_BENCH_FROM its host file or folder
// and TAVIX_BENCH_TO the host folder it goes to, the program asks for a repaint of the main
// window every 10 ms from its first paint on, starts the work as a user would, and once it is
// through reports the longest time between two repaints handled meanwhile, as one line
// "tavix-bench-gap NANOSECONDS", and quits. Without the variable nothing is installed.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <string>

class QWidget;

namespace tavix {

class LinuxFileSystem;
class Program;
class QtRuntime;

class GapProbe : public QObject {
public:
    static void InstallFromEnvironment(Program& program, QtRuntime& runtime, LinuxFileSystem& fs);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GapProbe(Program& program, QtRuntime& runtime, LinuxFileSystem& fs, std::string work,
             std::string from, std::string to);
    void StartWork(QWidget& window);
    // On the program thread: the work, from opening its folders to its end.
    void RunWork();
    void Report();

    using Clock = std::chrono::steady_clock;

    // The program thread's: reached only inside the event the probe posts.
    Program& program_;
    QtRuntime& runtime_;
    LinuxFileSystem& fs_;
    std::string work_;
    std::string from_;
    std::string to_;
    bool found_ = false; // set by that event, read once it is through

    QTimer repaint_;
    bool measuring_ = false;
    bool started_ = false;
    Clock::time_point lastPaint_;
    Clock::duration longest_{};
};

} // namespace tavix
