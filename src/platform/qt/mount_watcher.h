#pragma once
// Tells when the mount table changes (a disk was inserted, mounted or removed), so that the
// drive selectors follow the drives.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace tavix {

class MountWatcher : public QObject {
    Q_OBJECT
public:
    explicit MountWatcher(std::function<void()> onChange, QObject* parent = nullptr);
    ~MountWatcher() override;

private:
    std::function<void()> onChange_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tavix
