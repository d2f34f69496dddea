// The service's state: the drive map, the current directories and the Windows directory.

#include "linux/linux_file_system.h"

#include "linux/linux_state.h"
#include "linux/system_error.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tavix {

namespace {

// Makes a folder and the folders above it that are missing, private to the user as the XDG
// base directory rules ask for the data folder.
void MakeFolders(const std::string& host) {
    // Starts at 1 so that the leading "/" is never made by itself. Each later "/" and the end of
    // the string close one prefix: "/home/u/x" gives "/home", then "/home/u", then "/home/u/x", so
    // a parent is there before its child.
    for (std::size_t at = 1; at <= host.size(); ++at) {
        if (at != host.size() && host[at] != '/')
            continue;
        std::string prefix = host.substr(0, at);
        // EEXIST is the usual answer for the upper folders and lets the loop go on. The mode 0700
        // applies only to folders made here; those already there keep theirs.
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            ThrowSystemError(errno, prefix, "mkdir");
    }
}

// Takes the first of three sources that serves: XDG_DATA_HOME, HOME, then the user database. A
// relative value in either variable is passed over, since it would make the result depend on the
// working directory.
std::string DataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    std::string base;
    if (home != nullptr && home[0] == '/') {
        base = home;
    } else if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        base = pw->pw_dir;
    } else {
        throw Error(ErrorKind::NotFound, "", "no home folder for the Windows directory");
    }
    return WithoutTrailingSlashes(base) + "/.local/share";
}

} // namespace

// The drive map is built from the member `options`, as `opts` has been moved from by then.
LinuxFileSystem::State::State(LinuxFileSystemOptions opts)
    : options(std::move(opts)), drives(options.drives) {
    if (!options.currentDirectory.empty()) {
        currentLetter_ = DesignatorLetter(options.currentDirectory);
        if (currentLetter_ == 0)
            currentLetter_ = 'c';
        currentDirectory_ = options.currentDirectory;
        currentDirectory_[0] = currentLetter_;
        try {
            // Resolve may throw, so the path as given is stored before it is tried and remains the
            // fallback. A missing last name does not throw but leaves `exists` false, and the
            // given spelling stays then too.
            ResolvedPath r = Resolve(options.currentDirectory);
            if (r.exists)
                currentDirectory_ = r.Canonical();
        } catch (const Error&) {
            // A start folder that cannot be reached stays as given; the lists report it.
        }
    } else {
        char cwd[PATH_MAX];
        std::optional<std::string> mapped;
        // getcwd fails when the working directory was removed or its path does not fit the buffer.
        // That case, and a directory on no mapped drive, both end at "c:\".
        if (getcwd(cwd, sizeof cwd) != nullptr)
            mapped = drives.WindowsPath(cwd);
        currentDirectory_ = mapped ? *mapped : "c:\\";
        currentLetter_ = currentDirectory_[0];
    }
}

// Dropping the kept folders goes with a change of the map: their handles were opened under the old
// letters.
void LinuxFileSystem::State::FollowMountTable() {
    if (drives.Follow())
        kept.DrivesChanged();
}

MovesAwaitingFlush* LinuxFileSystem::State::AwaitingFlushFor(const ResolvedPath& target) {
    const DriveMapping* drive = drives.Drive(target.letter);
    return drive != nullptr && drive->kind == DriveKind::Removable ? &awaitingFlush : nullptr;
}

// Only the current drive has a directory of its own here; any other letter gets its root, so 'D'
// gives "d:\" while the current drive is c.
std::string LinuxFileSystem::State::CurrentDirectoryOf(char letter) const {
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (letter == currentLetter_)
        return currentDirectory_;
    return std::string{letter, ':', '\\'};
}

std::string LinuxFileSystem::State::WindowsDirectory() {
    if (!options.windowsDirectory.empty())
        return options.windowsDirectory;
    // Worked out at the first call and then reused. The member is set only after every check has
    // passed, so a call that throws leaves it empty and the next one tries again.
    if (windowsDirectory_.empty()) {
        std::string host = DataHome() + "/tavix";
        MakeFolders(host);
        FollowMountTable();
        std::optional<std::string> path = drives.WindowsPath(host);
        if (!path)
            throw Error(ErrorKind::NotFound, host, "the data folder is on no drive");
        // The caller reads the directory through a buffer of 255 characters; a longer path
        // would come back cut off, naming another folder.
        if (path->size() > 255)
            throw Error(ErrorKind::InvalidName, *path, "longer than 255");
        windowsDirectory_ = std::move(*path);
    }
    return windowsDirectory_;
}

LinuxFileSystem::LinuxFileSystem(LinuxFileSystemOptions options)
    : state_(std::make_unique<State>(std::move(options))) {}

// Defined here, where State is a complete type, as the unique_ptr needs to delete it.
LinuxFileSystem::~LinuxFileSystem() = default;

int LinuxFileSystem::DrivesChangedDescriptor() const {
    return state_->drives.NoticeDescriptor();
}

std::string LinuxFileSystem::HostPath(const std::string& windowsPath) {
    return state_->Resolve(windowsPath).host;
}

std::optional<std::string> LinuxFileSystem::WindowsPath(const std::string& hostPath) {
    // A relative host path has no place under a drive's root, so it gets no answer instead of one
    // based on the working directory.
    if (hostPath.empty() || hostPath[0] != '/')
        return std::nullopt;
    state_->FollowMountTable();
    return state_->drives.WindowsPath(hostPath);
}

WorkProgress& LinuxFileSystem::Progress() {
    return state_->progress;
}

std::vector<DriveInfo> LinuxFileSystem::Drives() {
    state_->FollowMountTable();
    std::vector<DriveInfo> drives;
    drives.reserve(state_->drives.All().size());
    for (const DriveMapping& d : state_->drives.All())
        drives.push_back({d.letter, d.kind, d.label, d.hostRoot});
    return drives;
}

char LinuxFileSystem::CurrentDrive() {
    return state_->CurrentLetter();
}

std::string LinuxFileSystem::CurrentDirectory(char driveLetter) {
    return state_->CurrentDirectoryOf(driveLetter);
}

std::string LinuxFileSystem::GetWindowsDirectory() {
    return state_->WindowsDirectory();
}

} // namespace tavix
