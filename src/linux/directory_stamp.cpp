#include "linux/directory_stamp.h"

#include <ctime>

namespace tavix {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

std::int64_t NsOf(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

} // namespace

bool StampIsSettled(std::int64_t changeSec, std::int64_t changeNsec, std::int64_t nowNs) {
    // The kernel stamps a change with its coarse clock, which moves one tick (1 to 10 ms) at a
    // time, so two changes within one tick can leave the same change time. A stamp read after
    // that tick has passed is safe: any later change gets a later time. 50 ms covers the
    // coarsest tick. A change time with no nanoseconds comes from a file system that keeps whole
    // seconds, or two (FAT); there the same holds only once two seconds have passed. A folder's
    // change time moves with every entry added, removed or renamed; what it cannot show is a
    // link in it whose target changes from file to folder elsewhere.
    std::int64_t changeNs = changeSec * kNsPerSecond + changeNsec;
    std::int64_t margin = kNsPerSecond / 20;
    if (changeNsec == 0)
        margin += 2 * kNsPerSecond;
    return nowNs - changeNs >= margin;
}

std::int64_t ChangeNsOf(const struct stat& st) {
    return NsOf(st.st_ctim);
}

DirStamp StampFrom(const struct stat& st) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    DirStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.changeNs = NsOf(st.st_ctim);
    stamp.settled = StampIsSettled(st.st_ctim.tv_sec, st.st_ctim.tv_nsec, NsOf(now));
    return stamp;
}

} // namespace tavix
