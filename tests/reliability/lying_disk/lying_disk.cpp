// tavix-lying-disk: a FUSE file system that stands for a removable disk which does not keep what
// it is given, over a backing folder that stands for the disk's surface.
//
//     tavix-lying-disk flip BACKING MOUNTPOINT
//     tavix-lying-disk fail-write=N BACKING MOUNTPOINT
//
// flip: every file is stored, but the first byte of each reaches the backing folder flipped. The
// kernel keeps the pages it was given for as long as it can (the file system asks it to keep
// every file's cache on open, and never to drop it for a change of times), so a reader sees the
// true bytes from the cache, and only a read that really comes from the disk sees the flip.
// fail-write=N: the Nth write of all fails with EIO, and every other one goes through.
//
// It runs in the foreground, serving one request at a time, until it is unmounted.

#define FUSE_USE_VERSION 31

#include <fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Disk {
    std::string backing;
    bool flip = false;
    long failingWrite = 0; // 0: none fails
    long writes = 0;
};

Disk g_disk;

std::string Backing(const char* path) {
    return g_disk.backing + path;
}

int Result(int returned) {
    return returned < 0 ? -errno : 0;
}

void* Init(fuse_conn_info* conn, fuse_config* cfg) {
    cfg->kernel_cache = 1;
    cfg->hard_remove = 1;
    cfg->use_ino = 0;
    conn->want &= ~FUSE_CAP_AUTO_INVAL_DATA;
    conn->want &= ~FUSE_CAP_WRITEBACK_CACHE;
    return nullptr;
}

int GetAttr(const char* path, struct stat* st, fuse_file_info* fi) {
    if (fi != nullptr)
        return Result(fstat(static_cast<int>(fi->fh), st));
    return Result(lstat(Backing(path).c_str(), st));
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
    DIR* dir = opendir(Backing(path).c_str());
    if (dir == nullptr)
        return -errno;
    while (dirent* e = readdir(dir)) {
        struct stat st {};
        st.st_ino = e->d_ino;
        st.st_mode = static_cast<mode_t>(DTTOIF(e->d_type));
        if (fill(buffer, e->d_name, &st, 0, static_cast<fuse_fill_dir_flags>(0)) != 0)
            break;
    }
    closedir(dir);
    return 0;
}

int MkDir(const char* path, mode_t mode) {
    return Result(mkdir(Backing(path).c_str(), mode));
}

int RmDir(const char* path) {
    return Result(rmdir(Backing(path).c_str()));
}

int Unlink(const char* path) {
    return Result(unlink(Backing(path).c_str()));
}

int Rename(const char* from, const char* to, unsigned int flags) {
    return Result(renameat2(AT_FDCWD, Backing(from).c_str(), AT_FDCWD, Backing(to).c_str(), flags));
}

int Link(const char* from, const char* to) {
    return Result(link(Backing(from).c_str(), Backing(to).c_str()));
}

int Chmod(const char* path, mode_t mode, fuse_file_info* fi) {
    if (fi != nullptr)
        return Result(fchmod(static_cast<int>(fi->fh), mode));
    return Result(chmod(Backing(path).c_str(), mode));
}

int Truncate(const char* path, off_t size, fuse_file_info* fi) {
    if (fi != nullptr)
        return Result(ftruncate(static_cast<int>(fi->fh), size));
    return Result(truncate(Backing(path).c_str(), size));
}

int Utimens(const char* path, const timespec times[2], fuse_file_info* fi) {
    if (fi != nullptr)
        return Result(futimens(static_cast<int>(fi->fh), times));
    return Result(utimensat(AT_FDCWD, Backing(path).c_str(), times, AT_SYMLINK_NOFOLLOW));
}

int Create(const char* path, mode_t mode, fuse_file_info* fi) {
    const int fd = open(Backing(path).c_str(), fi->flags | O_CREAT, mode);
    if (fd < 0)
        return -errno;
    fi->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int Open(const char* path, fuse_file_info* fi) {
    const int fd = open(Backing(path).c_str(), fi->flags);
    if (fd < 0)
        return -errno;
    fi->fh = static_cast<std::uint64_t>(fd);
    return 0;
}

int Read(const char*, char* buffer, size_t size, off_t offset, fuse_file_info* fi) {
    const ssize_t n = pread(static_cast<int>(fi->fh), buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int Write(const char*, const char* data, size_t size, off_t offset, fuse_file_info* fi) {
    if (++g_disk.writes == g_disk.failingWrite)
        return -EIO;
    std::vector<char> stored(data, data + size);
    if (g_disk.flip && offset == 0 && size > 0)
        stored[0] = static_cast<char>(~stored[0]);
    const ssize_t n = pwrite(static_cast<int>(fi->fh), stored.data(), size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int StatFs(const char*, struct statvfs* st) {
    return Result(statvfs(g_disk.backing.c_str(), st));
}

int Release(const char*, fuse_file_info* fi) {
    close(static_cast<int>(fi->fh));
    return 0;
}

int Fsync(const char*, int dataOnly, fuse_file_info* fi) {
    const int fd = static_cast<int>(fi->fh);
    return Result(dataOnly != 0 ? fdatasync(fd) : fsync(fd));
}

fuse_operations Operations() {
    fuse_operations ops{};
    ops.init = Init;
    ops.getattr = GetAttr;
    ops.readdir = ReadDir;
    ops.mkdir = MkDir;
    ops.rmdir = RmDir;
    ops.unlink = Unlink;
    ops.rename = Rename;
    ops.link = Link;
    ops.chmod = Chmod;
    ops.truncate = Truncate;
    ops.utimens = Utimens;
    ops.create = Create;
    ops.open = Open;
    ops.read = Read;
    ops.write = Write;
    ops.statfs = StatFs;
    ops.release = Release;
    ops.fsync = Fsync;
    return ops;
}

int Usage() {
    std::fprintf(stderr, "usage: tavix-lying-disk flip|fail-write=N BACKING MOUNTPOINT\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return Usage();
    const std::string mode = argv[1];
    const std::string failWrite = "fail-write=";
    if (mode == "flip") {
        g_disk.flip = true;
    } else if (mode.rfind(failWrite, 0) == 0) {
        g_disk.failingWrite = std::atol(mode.c_str() + failWrite.size());
        if (g_disk.failingWrite <= 0)
            return Usage();
    } else {
        return Usage();
    }
    g_disk.backing = argv[2];
    std::string fsname = "-ofsname=tavix-lying-disk";
    std::vector<char*> args = {argv[0], const_cast<char*>("-f"), const_cast<char*>("-s"),
                               fsname.data(), argv[3]};
    const fuse_operations ops = Operations();
    return fuse_main(static_cast<int>(args.size()), args.data(), &ops, nullptr);
}
