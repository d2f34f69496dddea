// The service's state: the drive map, the current directories and the Windows directory.

#include "linux/linux_file_system.h"

#include "linux/linux_state.h"
#include "linux/system_error.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace tavix {

namespace {

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// A host path as the drive map compares it: every run of "/" written once, none at the end.
// Paths from the environment (XDG_DATA_HOME, HOME) may be written with doubled slashes.
std::string PlainHostPath(std::string_view path) {
    std::string plain;
    plain.reserve(path.size());
    for (char c : path)
        if (c != '/' || plain.empty() || plain.back() != '/')
            plain += c;
    return WithoutTrailingSlashes(std::move(plain));
}

// Makes a folder and the folders above it that are missing, private to the user as the XDG
// base directory rules ask for the data folder.
void MakeFolders(const std::string& host) {
    for (std::size_t at = 1; at <= host.size(); ++at) {
        if (at != host.size() && host[at] != '/')
            continue;
        std::string prefix = host.substr(0, at);
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            ThrowSystemError(errno, prefix, "mkdir");
    }
}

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

LinuxFileSystem::State::State(LinuxFileSystemOptions opts) : options(std::move(opts)) {
    if (options.drives) {
        drives = *options.drives;
        for (DriveMapping& d : drives) {
            d.letter = static_cast<char>(std::tolower(static_cast<unsigned char>(d.letter)));
            d.hostRoot = WithoutTrailingSlashes(d.hostRoot);
        }
        std::sort(drives.begin(), drives.end(),
                  [](const DriveMapping& a, const DriveMapping& b) { return a.letter < b.letter; });
    } else {
        watch = std::make_unique<MountWatch>();
        drivesNotice = std::make_unique<MountWatch>();
        LoadMountTable();
    }

    if (!options.currentDirectory.empty()) {
        currentLetter = DesignatorLetter(options.currentDirectory);
        if (currentLetter == 0)
            currentLetter = 'c';
        currentDirectory = options.currentDirectory;
        currentDirectory[0] = currentLetter;
        try {
            ResolvedPath r = Resolve(options.currentDirectory);
            if (r.exists)
                currentDirectory = r.Canonical();
        } catch (const Error&) {
            // A start folder that cannot be reached stays as given; the lists report it.
        }
    } else {
        char cwd[PATH_MAX];
        std::optional<std::string> mapped;
        if (getcwd(cwd, sizeof cwd) != nullptr)
            mapped = WindowsPath(cwd);
        currentDirectory = mapped ? *mapped : "c:\\";
        currentLetter = currentDirectory[0];
    }
}

void LinuxFileSystem::State::LoadMountTable() {
    std::string text = watch->Read();
    SysfsDeviceProbe probe;
    drives = DriveMapFromMounts(ParseMountInfo(text), probe);
    // A kept folder's drive may now be another one, or none. The kept handles stay open until
    // the scope ends, since a call under way may be using one.
    scopeStale = true;
}

void LinuxFileSystem::State::FollowMountTable() {
    if (watch && watch->Changed())
        LoadMountTable();
}

const DriveMapping* LinuxFileSystem::State::Drive(char letter) const {
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    for (const DriveMapping& d : drives)
        if (d.letter == letter)
            return &d;
    return nullptr;
}

std::optional<std::string> LinuxFileSystem::State::WindowsPath(std::string_view hostPath) const {
    std::string host = PlainHostPath(hostPath);
    const DriveMapping* best = nullptr;
    for (const DriveMapping& d : drives) {
        const std::string& root = d.hostRoot;
        bool inside = host == root || (root == "/" && host.front() == '/') ||
                      (host.size() > root.size() && host.compare(0, root.size(), root) == 0 &&
                       host[root.size()] == '/');
        if (inside && (best == nullptr || root.size() > best->hostRoot.size()))
            best = &d;
    }
    if (best == nullptr)
        return std::nullopt;
    return WindowsPathOf(best->letter, host, best->hostRoot.size());
}

std::string LinuxFileSystem::State::CurrentDirectoryOf(char letter) const {
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    if (letter == currentLetter)
        return currentDirectory;
    return std::string{letter, ':', '\\'};
}

LinuxFileSystem::LinuxFileSystem(LinuxFileSystemOptions options)
    : state_(std::make_unique<State>(std::move(options))) {}

LinuxFileSystem::~LinuxFileSystem() = default;

int LinuxFileSystem::DrivesChangedDescriptor() const {
    return state_->drivesNotice ? state_->drivesNotice->Descriptor() : -1;
}

std::string LinuxFileSystem::HostPath(const std::string& windowsPath) {
    return state_->Resolve(windowsPath).host;
}

std::optional<std::string> LinuxFileSystem::WindowsPath(const std::string& hostPath) {
    if (hostPath.empty() || hostPath[0] != '/')
        return std::nullopt;
    state_->FollowMountTable();
    return state_->WindowsPath(hostPath);
}

std::vector<DriveInfo> LinuxFileSystem::Drives() {
    state_->FollowMountTable();
    std::vector<DriveInfo> drives;
    drives.reserve(state_->drives.size());
    for (const DriveMapping& d : state_->drives)
        drives.push_back({d.letter, d.kind, d.label, d.hostRoot});
    return drives;
}

char LinuxFileSystem::CurrentDrive() {
    return state_->currentLetter;
}

std::string LinuxFileSystem::CurrentDirectory(char driveLetter) {
    return state_->CurrentDirectoryOf(driveLetter);
}

void LinuxFileSystem::BeginFolderScope() {
    ++state_->scopeDepth;
}

void LinuxFileSystem::AddFolderScopeRoot(const std::string& path, ScopeLinks links) {
    state_->AddScopeRoot(path, links);
}

void LinuxFileSystem::ExpectFileCopies(
    const std::vector<std::pair<std::string, std::string>>& copies) {
    if (!state_->InScope())
        return;
    // A single copy is not worth a plan: its call comes at once.
    if (copies.size() < 2) {
        state_->copiesAhead.Start({}, 0);
        return;
    }
    // At most a few dozen megabytes of copies wait for their turn, and never more than an
    // eighth of the room the target's disk has.
    constexpr std::uint64_t kMostHeldBytes = std::uint64_t{64} << 20;
    std::uint64_t room = 0;
    std::vector<CopyAheadJob> jobs;
    jobs.reserve(copies.size());
    for (const auto& [from, to] : copies) {
        try {
            ResolvedPath origin = state_->Parse(from);
            ResolvedPath target = state_->Parse(to);
            if (origin.IsRoot() || target.IsRoot())
                continue;
            CopyAheadJob job;
            job.originAt = origin.AtPath();
            job.originFolder = origin.atHandle;
            job.followLink = origin.FollowsLastLink();
            job.targetFolder = target.atHandle;
            job.targetFolderAt = target.atFd == AT_FDCWD ? target.Folder() : ".";
            job.windowsTarget = to;
            if (jobs.empty()) {
                struct statvfs fs;
                const int taken = target.atFd == AT_FDCWD ? statvfs(job.targetFolderAt.c_str(), &fs)
                                                          : fstatvfs(target.atFd, &fs);
                if (taken != 0)
                    return;
                const std::uint64_t free = static_cast<std::uint64_t>(fs.f_bavail) *
                                           static_cast<std::uint64_t>(fs.f_frsize);
                room = std::min(kMostHeldBytes, free / 8);
            }
            job.originHost = std::move(origin.host);
            job.targetHost = std::move(target.host);
            jobs.push_back(std::move(job));
        } catch (const Error&) {
            // The copy in its turn reports what is wrong with the path.
        }
    }
    state_->copiesAhead.Start(std::move(jobs), room);
}

void LinuxFileSystem::EndFolderScope() {
    if (state_->scopeDepth > 0 && --state_->scopeDepth == 0)
        state_->EndScope();
}

std::string LinuxFileSystem::GetWindowsDirectory() {
    if (!state_->options.windowsDirectory.empty())
        return state_->options.windowsDirectory;
    if (state_->windowsDirectory.empty()) {
        std::string host = DataHome() + "/tavix";
        MakeFolders(host);
        std::optional<std::string> path = WindowsPath(host);
        if (!path)
            throw Error(ErrorKind::NotFound, host, "the data folder is on no drive");
        // The caller reads the directory through a buffer of 255 characters; a longer path
        // would come back cut off, naming another folder.
        if (path->size() > 255)
            throw Error(ErrorKind::InvalidName, *path, "longer than 255");
        state_->windowsDirectory = std::move(*path);
    }
    return state_->windowsDirectory;
}

} // namespace tavix
