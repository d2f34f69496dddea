#include "paint_probe.h"

#include "linux/linux_file_system.h"
#include "program/program.h"
#include "runtime/qt/qt_runtime.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace tavix {

namespace {

void Report(const char* event) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    std::fprintf(stderr, "tavix-bench-paint %s %lld\n", event, static_cast<long long>(ns));
    std::fflush(stderr);
}

// Whether a paint event goes to a widget of the main window, or to the Source file list.
bool InMainWindow(const QWidget& widget) {
    return widget.window()->objectName() == "Start";
}
bool InSourceFiles(const QWidget& widget) {
    for (const QObject* o = &widget; o != nullptr; o = o->parent())
        if (o->objectName() == "File1")
            return true;
    return false;
}

QAbstractItemView* SourceFiles() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "Start")
            return window->findChild<QAbstractItemView*>("File1");
    return nullptr;
}

} // namespace

void PaintProbe::InstallFromEnvironment(Program& program, QtRuntime& runtime, LinuxFileSystem& fs) {
    const char* host = std::getenv("TAVIX_BENCH_PAINT");
    if (host == nullptr || host[0] == '\0')
        return;
    // Owned by the application, which outlives every window it watches.
    auto* probe = new PaintProbe(program, runtime, fs, host);
    probe->setParent(qApp);
    qApp->installEventFilter(probe);
}

PaintProbe::PaintProbe(Program& program, QtRuntime& runtime, LinuxFileSystem& fs,
                       std::string hostFolder)
    : program_(program), runtime_(runtime), fs_(fs), hostFolder_(std::move(hostFolder)) {}

bool PaintProbe::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Paint || phase_ == Phase::Done || !watched->isWidgetType())
        return false;
    const QWidget& widget = *static_cast<QWidget*>(watched);
    // The paint is done, and shown, by the time the event loop runs the next zero timer.
    if (phase_ == Phase::WindowPaint && InMainWindow(widget)) {
        phase_ = Phase::Done;
        QTimer::singleShot(0, this, [this] {
            Report("first");
            OpenFolder();
        });
    } else if (phase_ == Phase::ListPaint && InSourceFiles(widget)) {
        phase_ = Phase::Done;
        QTimer::singleShot(0, this, [this] {
            Report("list");
            listPainted_ = true;
            QuitOnceThrough();
        });
    }
    return false;
}

void PaintProbe::OpenFolder() {
    Report("open");
    phase_ = Phase::Opening;
    opening_ = true;
    // The list's paint counts once the list has taken the opened folder's entries, which it
    // does while the program may still be at the rest of the event.
    if (QAbstractItemView* files = SourceFiles())
        connect(
            files->model(), &QAbstractItemModel::modelReset, this,
            [this] { phase_ = Phase::ListPaint; }, Qt::SingleShotConnection);
    // The service and the program are the program thread's, so the folder is found and opened
    // there.
    runtime_.Dispatch(
        [this] {
            std::optional<std::string> folder = fs_.WindowsPath(hostFolder_);
            opened_ = folder.has_value();
            if (opened_)
                program_.Main().Dir1.SetPath(*folder);
        },
        [this] {
            if (!opened_) {
                std::fprintf(stderr, "tavix-bench-paint: %s is on no drive\n", hostFolder_.c_str());
                QApplication::exit(1);
                return;
            }
            Report("done");
            opening_ = false;
            QuitOnceThrough();
        });
}

void PaintProbe::QuitOnceThrough() {
    if (listPainted_ && !opening_)
        QApplication::exit(0);
}

} // namespace tavix
