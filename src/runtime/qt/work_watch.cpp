#include "runtime/qt/work_watch.h"

#include <chrono>

namespace tavix {

namespace {

// How often the progress is read: often enough for the figures to move smoothly, seldom enough
// to cost the work nothing.
constexpr std::chrono::milliseconds kLookEvery{100};
// A command shorter than this shows no window at all.
constexpr std::chrono::milliseconds kOpenAfter{500};

} // namespace

WorkWatch::WorkWatch(WorkProgress& progress, Over over)
    : progress_(progress), over_(std::move(over)) {
    timer_.setInterval(kLookEvery);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
    timer_.start();
}

WorkWatch::~WorkWatch() {
    delete window_.data();
}

void WorkWatch::Look() {
    const ProgressSnapshot snapshot = progress_.Snapshot();
    if (!snapshot.running) {
        CloseWindow();
        return;
    }
    if (window_) {
        window_->Show(snapshot);
        return;
    }
    if (std::chrono::steady_clock::now() - snapshot.since < kOpenAfter)
        return;
    if (QWidget* over = over_())
        Open(*over, snapshot);
}

void WorkWatch::Open(QWidget& over, const ProgressSnapshot& snapshot) {
    window_ = new ProgressWindow(over, [this] { RequestStop(); });
    window_->Show(snapshot);
    // Over the middle of the main window, as a dialog of the program stands.
    window_->adjustSize();
    window_->move(over.geometry().center() - window_->rect().center());
    window_->show();
}

void WorkWatch::CloseWindow() {
    if (!window_)
        return;
    window_->hide();
    window_->deleteLater();
    window_ = nullptr;
}

} // namespace tavix
