#pragma once
// The file-system service on the real Linux file system.
//
// Windows paths are mapped onto host paths through a drive map: each drive letter is a host
// folder. Names are resolved exactly first, then without regard to case (first match in
// listing order). A "\" inside a host name is shown to the program as U+F05C and mapped back.
// Every operation is made safe for the user's data: see the .cpp files for how each one is
// done.

#include "services/file_system.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavix {

struct DriveMapping {
    char letter = 'c'; // lower case
    DriveKind kind = DriveKind::Fixed;
    std::string hostRoot; // absolute host folder, no "/" at the end except for "/"
    std::string label;
};

struct LinuxFileSystemOptions {
    // A fixed drive map (tests, sandboxes). Without it the drives come from the mount table
    // and follow it as disks are mounted and unmounted.
    std::optional<std::vector<DriveMapping>> drives;
    // The current drive and directory at start, as a Windows path. Empty: the process's
    // working directory.
    std::string currentDirectory;
    // The Windows directory, as a Windows path. Empty: $XDG_DATA_HOME/tavix (by default
    // ~/.local/share/tavix), made when it is first asked for.
    std::string windowsDirectory;
    // The desktop's opener, run with the file as its one argument.
    std::string opener = "xdg-open";
    // How long to wait for the opener to tell whether it worked; one still running then is
    // taken to have opened the file (some desktops' openers stay until the program ends).
    std::chrono::milliseconds openerWait{3000};
};

class LinuxFileSystem : public FileSystem {
public:
    explicit LinuxFileSystem(LinuxFileSystemOptions options = {});
    ~LinuxFileSystem() override;

    // The host path of a Windows path, resolved as the operations resolve it; throws when a
    // folder on the way is missing. The last component need not exist.
    std::string HostPath(const std::string& windowsPath);
    // The Windows path of a host path, by the drive whose root is its longest prefix.
    std::optional<std::string> WindowsPath(const std::string& hostPath);
    // A descriptor that polls as exceptional (POLLPRI) after each change of the mount table,
    // for a runtime's event loop to wait on before it asks the program to follow the drives;
    // each poll that reports the change clears it. -1 when the drive map is fixed. The service
    // keeps it open for its own lifetime.
    int DrivesChangedDescriptor() const;

    WorkProgress& Progress() override;
    std::vector<DriveInfo> Drives() override;
    char CurrentDrive() override;
    std::string CurrentDirectory(char driveLetter) override;
    Listing ReadDirectory(const std::string& path, EntryFilter filter) override;
    DirStamp StampOf(const std::string& path) override;
    std::uint64_t FileLen(const std::string& path) override;
    std::vector<std::optional<std::uint64_t>>
    FileLens(const std::string& folder, const std::vector<std::string_view>& names) override;
    std::string DirQuery(const std::string& path, QueryAttr attr) override;
    void FileCopy(const std::string& from, const std::string& to) override;
    void Rename(const std::string& from, const std::string& to) override;
    void MoveReplacing(const std::string& from, const std::string& to) override;
    void Kill(const std::string& path) override;
    void MkDir(const std::string& path) override;
    void RmDir(const std::string& path) override;
    FileDigest DigestFile(const std::string& path, DigestRead read) override;
    DiskFreeCounts GetDiskFreeSpace(const std::string& folder) override;
    DriveFormat GetDriveFormat(const std::string& root) override;
    int GetDriveType(const std::string& root) override;
    std::string GetWindowsDirectory() override;
    void FlushDrive(const std::string& root) override;
    int ShellExecute(const std::string& file, const std::string& directory,
                     int showCommand) override;
    // Inside a scope, a call on a name in a folder met before resolves only that name, relative
    // to the folder's handle kept open, and a folder below a root or a kept folder is opened
    // from it without following a link (kept_folders.h).
    void BeginFolderScope() override;
    void AddFolderScopeRoot(const std::string& path, ScopeLinks links) override;
    void ExpectFileCopies(const std::vector<std::pair<std::string, std::string>>& copies) override;
    // A move onto a removable drive inside a scope deletes its origin once a flush of the disk
    // has written out a batch of copies (moves_awaiting_flush.h).
    std::vector<std::string> FinishMoves() override;
    void EndFolderScope() override;

private:
    struct State;
    // One FileCopy, with a copy made ahead where there is one.
    void CopyFileOnce(const std::string& from, const std::string& to);

    std::unique_ptr<State> state_;
};

} // namespace tavix
