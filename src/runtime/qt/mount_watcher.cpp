#include "runtime/qt/mount_watcher.h"

#include <QSocketNotifier>

namespace tavix {

MountWatcher::MountWatcher(int descriptor, std::function<void()> onChange, QObject* parent)
    : QObject(parent), onChange_(std::move(onChange)) {
    if (descriptor < 0)
        return;
    // The event loop's poll reports the change and, by reporting it, clears it.
    notifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Exception, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { onChange_(); });
}

} // namespace tavix
