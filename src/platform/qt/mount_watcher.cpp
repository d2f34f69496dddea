#include "platform/qt/mount_watcher.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

namespace tavix {

MountWatcher::MountWatcher(std::function<void()> onChange, QObject* parent)
    : QObject(parent), onChange_(std::move(onChange)) {
    // The kernel marks an open mount table as exceptional (POLLPRI) after every change of the
    // process's mounts; each poll that reports it also clears the mark.
    fd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { onChange_(); });
}

MountWatcher::~MountWatcher() {
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace tavix
