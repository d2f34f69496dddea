#pragma once
// Tells when the drives change (a disk was inserted, mounted or removed), so that the drive
// selectors follow them. The file-system service owns the fact and hands out the descriptor to
// wait on; this only waits on it in the GUI thread's event loop, and whoever made it posts the
// change to the program thread.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tavix {

class MountWatcher : public QObject {
    Q_OBJECT
public:
    // `descriptor` polls as exceptional after each change and stays open while this lives; -1
    // (drives that never change) watches nothing.
    MountWatcher(int descriptor, std::function<void()> onChange, QObject* parent = nullptr);

private:
    std::function<void()> onChange_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tavix
