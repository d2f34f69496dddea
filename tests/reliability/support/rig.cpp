/*
 * Prepares host folders as drives, runs the program over them with scripted answers, and undoes
 * the mounts and flags at the end. A case first sets up mounts and drives, then calls Launch, then
 * queues answers and performs gestures through Do. Dialog lines gather in transcript_, from which
 * Dialogs() hands out the new ones. Watchdog stands apart and bounds the running time with a
 * thread of its own.
 */
#include "support/rig.h"

#include "services/uncaught.h"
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

Rig::Rig() : dialogs_(std::make_unique<headless::ScriptedDialogs>(transcript_)) {}

Rig::~Rig() {
    // The program and its open folder handles go first: a busy mount would not come off.
    program_.reset();
    // The layer was built over the service, so it goes first.
    layer_.reset();
    fs_.reset();
    // Flags are cleared while the mounts are still in place, since a flagged entry may lie inside
    // one and its path would no longer lead to it.
    for (auto it = immutable_.rbegin(); it != immutable_.rend(); ++it)
        ChangeImmutable(*it, false);
    // Last mounted, first removed: a read-only bind made inside a tmpfs comes off before that
    // tmpfs. The tree is a member, so its own destructor runs only after this body.
    for (auto it = mounts_.rbegin(); it != mounts_.rend(); ++it) {
        if (umount2(it->c_str(), MNT_DETACH) != 0)
            std::fprintf(stderr, "rig: cannot unmount %s: %s\n", it->c_str(), std::strerror(errno));
    }
}

bool Rig::MountTmpfs(std::string_view rel, std::string_view options) {
    tree.Folder(rel);
    const std::string host = tree.Host(rel);
    // mount() needs a terminated string, which a string_view does not promise.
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
    // Recorded between the two calls because the bind is already in effect: if the remount fails,
    // the destructor still has to take it off.
    mounts_.push_back(host);
    // Linux does not apply the read-only flag when a bind is created, hence this second call.
    if (mount(nullptr, host.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
        refusal_ = "cannot make a bind mount read-only: " + std::string(std::strerror(errno));
        return false;
    }
    return true;
}

bool Rig::SetImmutable(std::string_view rel) {
    const std::string host = tree.Host(rel);
    if (!ChangeImmutable(host, true)) {
        refusal_ =
            "cannot make " + host +
            " immutable (needs root and a file system with the flag): " + std::strerror(errno);
        return false;
    }
    immutable_.push_back(host);
    return true;
}

void Rig::PullOut(std::string_view rel) {
    const std::string host = tree.Host(rel);
    if (umount2(host.c_str(), MNT_DETACH) != 0)
        ADD_FAILURE() << "cannot detach " << host << ": " << std::strerror(errno);
    // Forgotten here so that the destructor does not try to unmount it again.
    mounts_.erase(std::remove(mounts_.begin(), mounts_.end(), host), mounts_.end());
}

void Rig::AddDrive(char letter, DriveKind kind, std::string_view rel) {
    tree.Folder(rel);
    drives_.push_back({letter, kind, tree.Host(rel), ""});
}

// Changes drives_ itself, adding the default and sorting by letter, so drives added as d, a come
// out as a, d. A second call finds the default present and adds nothing. The default applies only
// to an empty list: a case that adds d: and also wants c: must add both.
LinuxFileSystemOptions Rig::Options() {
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
    return options;
}

// The service must exist before the layer, which receives a reference to it; an empty layer leaves
// the program directly on the service. Loading is a gesture like any other, so an answer it needs
// must be queued before this call and answers for later clicks after it.
Start& Rig::Launch(const Layer& layer) {
    fs_ = std::make_unique<LinuxFileSystem>(Options());
    if (layer)
        layer_ = layer(*fs_);
    program_ = std::make_unique<Program>(layer_ ? *layer_ : *fs_, *dialogs_);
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

// The position in the listing is the index to select: with a.txt, b.txt, c.txt listed, "c.txt"
// selects 2. A missing name is reported and the rest are still selected. Earlier selections are
// not cleared here.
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

// The flag in the queued entry tells a button word (false) from typed text (true).
void Rig::Answer(std::string_view word) {
    dialogs_->Queue({0, false, std::string(word)});
}

void Rig::Type(std::string_view text) {
    dialogs_->Queue({0, true, std::string(text)});
}

// transcriptSeen_ moves past other lines too, so nothing is returned twice: with 5 lines and 3
// seen, it examines indexes 3 and 4 and stops at 5. rfind with position 0 tests only the start of
// the text.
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
    } catch (const headless::RunStopped&) {
        // The unanswered dialog is in the transcript; the case looks at it.
    }
    // Placed after the catch so that leftover answers are reported for a stopped gesture as well.
    dialogs_->ReportUnused();
}

// Owned jointly by the object and its thread, which captures its own pointer and never touches the
// Watchdog.
struct Watchdog::Shared {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
};

Watchdog::Watchdog(std::chrono::seconds limit, std::string what)
    : shared_(std::make_shared<Shared>()) {
    thread_ = std::thread([shared = shared_, limit, what = std::move(what)] {
        std::unique_lock lock(shared->mutex);
        // The predicate is checked before waiting, so a finish signalled before the thread gets
        // here is not missed, and a spurious wake-up does not end the wait.
        if (!shared->done.wait_for(lock, limit, [&] { return shared->finished; })) {
            std::fprintf(stderr, "%s did not end within %lld s: it blocked or looped\n",
                         what.c_str(), static_cast<long long>(limit.count()));
            std::fflush(stderr);
            // _Exit skips destructors and exit handlers, which could wait on the blocked thread;
            // it need not flush streams, hence the explicit flush.
            std::_Exit(1);
        }
    });
}

// The flag is set under the mutex so that the waiting thread cannot miss it between its check and
// its sleep. The join is required, as destroying a joinable std::thread terminates the process.
Watchdog::~Watchdog() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->finished = true;
    }
    shared_->done.notify_one();
    thread_.join();
}

} // namespace tavix::test
