#pragma once
// The immutable flag of an entry (chattr +i): set, it can be neither changed, renamed nor
// removed, even by root, and a folder takes no new or removed entries.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

namespace tavix::test {

// Sets or clears the flag where the file system has it; returns whether it did.
inline bool ChangeImmutable(const std::string& host, bool on) {
    int fd = open(host.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
}

} // namespace tavix::test
