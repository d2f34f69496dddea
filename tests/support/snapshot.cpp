/*
 * Lists a host tree as lines of text, so that two calls can be compared to see whether anything
 * changed between them. A recursive walk sorts each folder's names and describes each entry from
 * lstat, hashing the content of regular files and reading the target of links. Failures go into
 * the lines as text instead of being thrown, so a folder that cannot be opened still leaves its
 * trace in the result.
 */
#include "support/snapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace tavix::test {

namespace {

// FNV-1a over the file's bytes: enough to tell a changed file from an unchanged one.
std::string ContentHash(const std::string& host) {
    // O_NOFOLLOW makes the open fail if a link has taken the file's place since the caller's
    // lstat; the error text then stands where the hash would.
    int fd = open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::string("unreadable:") + std::strerror(errno);
    std::uint64_t hash = 1469598103934665603ull;
    char buffer[1 << 16];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < n; ++i)
            hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
    }
    close(fd);
    // Sixteen hex digits for 64 bits, and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Adds the entries below `host`, not `host` itself: a change to the top folder's own mode or time
// does not show.
void SnapshotInto(const std::string& host, const std::string& rel, std::vector<std::string>& out) {
    DIR* dir = opendir(host.c_str());
    if (dir == nullptr) {
        out.push_back(rel + " unreadable folder: " + std::strerror(errno));
        return;
    }
    // The names are read and the folder closed before the recursion, so a deep tree holds one
    // folder open at a time. readdir promises no order, hence the sort.
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = host + "/" + name;
        // Below the top folder "a" stays "a"; one level down, "b" becomes "a/b".
        const std::string below = rel.empty() ? name : rel + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            out.push_back(below + " vanished");
            continue;
        }
        char head[96];
        std::snprintf(head, sizeof head, " mode=%04o size=%lld mtime=%lld.%09ld ",
                      static_cast<unsigned>(st.st_mode & 07777), static_cast<long long>(st.st_size),
                      static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec);
        if (S_ISDIR(st.st_mode)) {
            out.push_back(below + "/" + head);
            SnapshotInto(path, below, out);
        } else if (S_ISLNK(st.st_mode)) {
            // readlink writes no terminator and returns the length, so the string is cut to it; a
            // failed read gives an empty target.
            std::string target(4096, '\0');
            ssize_t n = readlink(path.c_str(), target.data(), target.size());
            target.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
            out.push_back(below + " link" + head + "-> " + target);
        } else if (S_ISREG(st.st_mode)) {
            out.push_back(below + " file" + head + ContentHash(path));
        } else {
            // FIFOs, sockets and devices are never opened: opening a FIFO for reading would wait
            // for a writer.
            out.push_back(below + " special" + head);
        }
    }
}

} // namespace

std::vector<std::string> Snapshot(const std::string& host) {
    std::vector<std::string> lines;
    SnapshotInto(host, "", lines);
    return lines;
}

} // namespace tavix::test
