#pragma once
// A disk that does not keep what it is given: the FUSE file system tavix-lying-disk
// (lying_disk/lying_disk.cpp) mounted over a backing folder, for as long as the object lives.

#include <string>
#include <sys/types.h>

namespace tavix::test {

class LyingDisk {
public:
    LyingDisk() = default;
    ~LyingDisk();
    LyingDisk(const LyingDisk&) = delete;
    LyingDisk& operator=(const LyingDisk&) = delete;

    // Mounts the disk at the folder `mountPoint` over the folder `backing`, in the program's
    // `mode` ("flip", "fail-write=N"), and waits until it serves. False where this machine
    // cannot (no FUSE, no right to mount, a build without libfuse3), with the reason in
    // Refusal().
    bool Mount(const std::string& mode, const std::string& backing, const std::string& mountPoint);
    const std::string& Refusal() const { return refusal_; }

private:
    void Stop();

    pid_t server_ = -1;
    std::string mountPoint_;
    std::string refusal_;
};

} // namespace tavix::test
