#pragma once
// A file-system decorator that plays the faults of a scenario over the real service: injected
// failures of single operations, attributes the host cannot hold, the free space, size and file
// system each drive reports, files that read back from their disk otherwise than they were
// written, drives without a disk, and the opening of files, which never starts a program here.
// It also plays the user's Cancel of the progress window: a stop asked for as the copy, move or
// delete of a chosen file begins, so that the service meets it at its first safe point there.

#include "runtime/headless/transcript.h"
#include "services/error.h"
#include "services/file_system.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tavix::headless {

enum class FaultOp { Copy, Rename, Kill, MkDir, RmDir, Length, Query, Files, Dirs, Shell };

// The faults a scenario sets up; its statements change it at any time, and the layer reads it
// at every call.
struct FaultPlan {
    struct Failure {
        FaultOp op;
        std::string path; // compared without regard to case
        bool always = false;
        bool used = false;
    };
    struct AttributeOverride {
        std::optional<bool> hidden;
        std::optional<bool> system;
    };
    struct DiskSize {
        std::uint64_t capacity = 0;
        std::uint64_t allocationUnit = 0;
    };

    std::vector<Failure> failures;
    // By path, folded to lower case.
    std::map<std::string, AttributeOverride> attributes;
    // Free megabytes by drive letter; a drive not named has the default. Empty: the query fails.
    std::map<char, std::optional<double>> freeMB;
    double defaultFreeMB = 1000;
    // The size and the file system of each drive's disk by letter; a drive not named reports
    // its host folder's.
    std::map<char, DiskSize> diskSizes;
    std::map<char, FileSystemKind> fileSystems;
    // Files whose bytes, read back from their disk, are not those that were written, by FaultKey:
    // every digest read from the device comes out otherwise than the file's.
    std::set<std::string> corrupted;
    std::set<char> notReady;
    int shellResult = 42;
    // Files at which the user stops the work, by FaultKey: the stop is asked for as the next
    // copy (matched on its target), move (on its origin) or delete of the file begins, once.
    std::set<std::string> cancelAt;

    void Fail(FaultOp op, std::string path, bool always);
    void SetAttribute(const std::string& path, char attribute, bool on);
    const AttributeOverride* AttributesOf(const std::string& path) const;
};

// The key under which faults compare paths: folded to lower case, without a trailing "\"
// except the root's.
std::string FaultKey(const std::string& path);

class FaultLayer : public FileSystem {
public:
    FaultLayer(FileSystem& inner, FaultPlan& plan, Transcript& transcript)
        : inner_(inner), plan_(plan), transcript_(transcript) {}

    WorkProgress& Progress() override { return inner_.Progress(); }
    std::vector<DriveInfo> Drives() override { return inner_.Drives(); }
    char CurrentDrive() override { return inner_.CurrentDrive(); }
    std::string CurrentDirectory(char driveLetter) override {
        return inner_.CurrentDirectory(driveLetter);
    }
    Listing ReadDirectory(const std::string& path, EntryFilter filter) override;
    DirStamp StampOf(const std::string& path) override;
    std::uint64_t FileLen(const std::string& path) override;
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
    int GetDriveType(const std::string& root) override { return inner_.GetDriveType(root); }
    std::string GetWindowsDirectory() override { return inner_.GetWindowsDirectory(); }
    void BeginFolderScope() override { inner_.BeginFolderScope(); }
    void AddFolderScopeRoot(const std::string& path, ScopeLinks links) override {
        inner_.AddFolderScopeRoot(path, links);
    }
    void ExpectFileCopies(const std::vector<std::pair<std::string, std::string>>& copies) override {
        inner_.ExpectFileCopies(copies);
    }
    std::vector<std::string> FinishMoves() override { return inner_.FinishMoves(); }
    void EndFolderScope() override { inner_.EndFolderScope(); }
    void FlushDrive(const std::string& root) override;
    int ShellExecute(const std::string& file, const std::string& directory,
                     int showCommand) override;

private:
    // Throws as a drive without a disk does when path is on one.
    void CheckReady(const std::string& path) const;
    // Whether an injected failure of op on path is due now; uses it up unless it is "always".
    bool TakeFailure(FaultOp op, const std::string& path, bool consume = true);
    void Inject(FaultOp op, const std::string& path, ErrorKind kind);
    // Asks for the stop when the plan cancels at path.
    void CancelIfDue(const std::string& path);
    void PatchAttributes(const std::string& folder, DirEntries& entries) const;

    FileSystem& inner_;
    FaultPlan& plan_;
    Transcript& transcript_;
};

} // namespace tavix::headless
