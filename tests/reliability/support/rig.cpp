#include "support/rig.h"

#include "platform/uncaught.h"
#include "support/immutable.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

namespace tavix::test {

namespace {

// FNV-1a over the file's bytes: enough to tell a changed file from an unchanged one.
std::string ContentHash(const std::string& host) {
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
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

void SnapshotInto(const std::string& host, const std::string& rel, std::vector<std::string>& out) {
    DIR* dir = opendir(host.c_str());
    if (dir == nullptr) {
        out.push_back(rel + " unreadable folder: " + std::strerror(errno));
        return;
    }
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
        const std::string below = rel.empty() ? name : rel + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) {
            out.push_back(below + " vanished");
            continue;
        }
        char head[96];
        std::snprintf(head, sizeof head, " mode=%04o size=%lld mtime=%lld.%09ld ",
                      static_cast<unsigned>(st.st_mode & 07777),
                      static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
                      st.st_mtim.tv_nsec);
        if (S_ISDIR(st.st_mode)) {
            out.push_back(below + "/" + head);
            SnapshotInto(path, below, out);
        } else if (S_ISLNK(st.st_mode)) {
            std::string target(4096, '\0');
            ssize_t n = readlink(path.c_str(), target.data(), target.size());
            target.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
            out.push_back(below + " link" + head + "-> " + target);
        } else if (S_ISREG(st.st_mode)) {
            out.push_back(below + " file" + head + ContentHash(path));
        } else {
            out.push_back(below + " special" + head);
        }
    }
}

} // namespace

Rig::Rig() : dialogs_(std::make_unique<scenario::ScriptedDialogs>(transcript_)) {}

Rig::~Rig() {
    // The program and its open folder handles go first: a busy mount would not come off.
    program_.reset();
    fs_.reset();
    for (auto it = immutable_.rbegin(); it != immutable_.rend(); ++it)
        ChangeImmutable(*it, false);
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
        if (umount2(it->c_str(), MNT_DETACH) != 0)
            std::fprintf(stderr, "rig: cannot unmount %s: %s\n", it->c_str(), std::strerror(errno));
    }
}

bool Rig::MountTmpfs(std::string_view rel, std::string_view options) {
    tree.Folder(rel);
    const std::string host = tree.Host(rel);
    const std::string data(options);
    if (mount("tavix-test", host.c_str(), "tmpfs", 0, data.c_str()) != 0) {
        refusal_ = "cannot mount a tmpfs (needs root): " + std::string(std::strerror(errno));
        return false;
    }
    mounts_.push_back(host);
    return true;
}

bool Rig::BindReadOnly(std::string_view rel) {
    tree.Folder(rel);
    const std::string host = tree.Host(rel);
    if (mount(host.c_str(), host.c_str(), nullptr, MS_BIND, nullptr) != 0) {
        refusal_ = "cannot bind-mount a folder (needs root): " + std::string(std::strerror(errno));
        return false;
    }
    mounts_.push_back(host);
    if (mount(nullptr, host.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        refusal_ = "cannot make a bind mount read-only: " + std::string(std::strerror(errno));
        return false;
    }
    return true;
}

bool Rig::SetImmutable(std::string_view rel) {
    const std::string host = tree.Host(rel);
    if (!ChangeImmutable(host, true)) {
        refusal_ = "cannot make " + host +
                   " immutable (needs root and a file system with the flag): " +
                   std::strerror(errno);
        return false;
    }
    immutable_.push_back(host);
    return true;
}

void Rig::AddDrive(char letter, DriveKind kind, std::string_view rel) {
    tree.Folder(rel);
    drives_.push_back({letter, kind, tree.Host(rel), ""});
}

Start& Rig::Launch() {
    if (drives_.empty())
        AddDrive('c', DriveKind::Fixed, "c");
    std::sort(drives_.begin(), drives_.end(),
              [](const DriveMapping& a, const DriveMapping& b) { return a.letter < b.letter; });
    LinuxFileSystemOptions options;
    options.drives = drives_;
    options.currentDirectory = "c:\\";
    options.windowsDirectory = "c:\\WINDOWS";
    // Nothing a case does may start a program of the desktop.
    options.opener = "/bin/true";
    fs_ = std::make_unique<LinuxFileSystem>(options);
    program_ = std::make_unique<Program>(*fs_, *dialogs_);
    Do([this] { Main().RaiseLoad(); });
    return Main();
}

void Rig::Show(Pane& pane, const std::string& windowsFolder) {
    Do([&] {
        pane.drive.SetDrive(windowsFolder);
        pane.dir.SetPath(windowsFolder);
    });
}

void Rig::Select(Pane& pane, std::initializer_list<std::string_view> names) {
    Select(pane, std::vector<std::string>(names.begin(), names.end()));
}

void Rig::Select(Pane& pane, const std::vector<std::string>& names) {
    const std::vector<std::string> listed = Listed(pane);
    for (const std::string& name : names) {
        auto at = std::find(listed.begin(), listed.end(), name);
        if (at == listed.end()) {
            ADD_FAILURE() << "not listed: " << name;
            continue;
        }
        pane.files.SetSelected(static_cast<int>(at - listed.begin()), true);
    }
}

void Rig::SelectAll(Pane& pane) {
    for (int i = 0; i < pane.files.ListCount(); ++i)
        pane.files.SetSelected(i, true);
}

std::vector<std::string> Rig::Listed(const Pane& pane) const {
    std::vector<std::string> names;
    for (int i = 0; i < pane.files.ListCount(); ++i)
        names.push_back(pane.files.List(i));
    return names;
}

void Rig::Answer(std::string_view word) { dialogs_->Queue({0, false, std::string(word)}); }

void Rig::Type(std::string_view text) { dialogs_->Queue({0, true, std::string(text)}); }

std::vector<std::string> Rig::Dialogs() {
    std::vector<std::string> shown;
    const auto& lines = transcript_.Lines();
    for (; transcriptSeen_ < lines.size(); ++transcriptSeen_) {
        const std::string& text = lines[transcriptSeen_].text;
        if (text.rfind("msgbox ", 0) == 0 || text.rfind("input ", 0) == 0 ||
            text.rfind("unused answer ", 0) == 0)
            shown.push_back(text);
    }
    return shown;
}

void Rig::Do(const std::function<void()>& gesture) {
    try {
        RunEvent(*dialogs_, gesture);
    } catch (const scenario::RunStopped&) {
        // The unanswered dialog is in the transcript; the case looks at it.
    }
    dialogs_->ReportUnused();
}

std::vector<std::string> Snapshot(const std::string& host) {
    std::vector<std::string> lines;
    SnapshotInto(host, "", lines);
    return lines;
}

struct Watchdog::Shared {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

Watchdog::Watchdog(std::chrono::seconds limit, std::string what)
    : shared_(std::make_shared<Shared>()) {
    thread_ = std::thread([shared = shared_, limit, what = std::move(what)] {
        std::unique_lock lock(shared->mutex);
        if (!shared->done.wait_for(lock, limit, [&] { return shared->finished; })) {
            std::fprintf(stderr, "%s did not end within %lld s: it blocked or looped\n",
                         what.c_str(), static_cast<long long>(limit.count()));
            std::fflush(stderr);
            std::_Exit(1);
        }
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->finished = true;
    }
    shared_->done.notify_one();
    thread_.join();
}

} // namespace tavix::test
