#pragma once
// Reading an open folder: its names, with getdents64 into a buffer kept from one reading to the
// next rather than a DIR stream allocated for each folder, and the type each entry is for the
// program, where a link counts as what it points to.

#include "services/file_system.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <memory>

namespace tavix {

class EntryReader {
public:
    // Calls `each(name, type)` for every entry of the open folder `fd` but "." and "..", with
    // the kernel's d_type as `type`. False, with errno set, when a reading call fails; the
    // entries before it have come all the same.
    template <class Each> bool ForEach(int fd, Each&& each) {
        // Not cleared: the kernel writes what is read, and a small folder touches one page of it.
        if (!buffer_)
            buffer_.reset(new char[kBufferSize]);
        for (;;) {
            const ssize_t n = getdents64(fd, buffer_.get(), kBufferSize);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return n == 0;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const dirent64*>(buffer_.get() + at);
                at += e->d_reclen;
                if (!IsDotOrDotDot(e->d_name))
                    each(static_cast<const char*>(e->d_name), e->d_type);
            }
        }
    }

private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    static bool IsDotOrDotDot(const char* name) {
        return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
    }

    std::unique_ptr<char[]> buffer_;
};

// The type of a file of this mode: a regular file, a folder, or a system file (anything else).
EntryType TypeOfMode(mode_t mode);

// The type of the entry `name`, of kernel type `type`, of the open folder `folder`. The kernel's
// d_type answers for almost every entry without a stat; a link is shown as what it points to
// (and `link` set), and one that points nowhere (or into a loop) is a system file.
EntryType EntryTypeOf(int folder, const char* name, unsigned char type, bool& link);

} // namespace tavix
