/*
 * Stands between the program and an inner file system and makes calls fail, cancel or answer
 * differently as a scenario's plan says. Copying, renaming and deleting a file check the drive,
 * then a planned failure, then a planned cancel, and only then reach inner_; some reading calls
 * have their results patched on the way back. Paths are matched through FaultKey and drives by
 * lower-case letter. The plan is used up as calls arrive, so their order decides which call is
 * hit.
 */
#include "runtime/headless/fault_layer.h"

#include "services/error.h"
#include "text/text.h"

#include <cctype>
#include <cmath>
#include <optional>

namespace tavix::headless {

namespace {

// What ShellExecuteA answers when no program is associated with a file's type: the failure a
// desktop opener gives for a file it cannot open.
constexpr int kShellNoAssociation = 31;

// Gives the letter in lower case, or 0 for a path without a designator, so the plan's per-drive
// entries must be keyed in lower case to match.
char DriveLetterOf(const std::string& path) {
    if (path.size() < 2 || path[1] != ':')
        return 0;
    return static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
}

std::string ParentOf(const std::string& path) {
    std::size_t cut = path.rfind('\\');
    if (cut == std::string::npos)
        return path;
    return path.substr(0, cut == 2 ? 3 : cut);
}

std::string NameOf(const std::string& path) {
    std::size_t cut = path.rfind('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The entry of `name` in a listing: its exact spelling first, then any spelling.
std::optional<DirEntry> FindEntry(const DirEntries& entries, const std::string& name) {
    for (const DirEntry& e : entries)
        if (e.name == name)
            return e;
    for (const DirEntry& e : entries)
        if (EqualsNoCase(e.name, name))
            return e;
    return std::nullopt;
}

} // namespace

std::string FaultKey(const std::string& path) {
    std::string key = FoldCase(path);
    while (key.size() > 3 && key.back() == '\\')
        key.pop_back();
    if (key.size() == 2 && key[1] == ':')
        key += '\\'; // a bare designator names the root
    return key;
}

// Each call adds an entry, so planning the same one-time failure twice makes two matching calls
// fail.
void FaultPlan::Fail(FaultOp op, std::string path, bool always) {
    failures.push_back({op, FaultKey(path), always, false});
}

// Sets one attribute and leaves the other as it was; one that was never set lets the real value
// show. Any letter but 'h' counts as system.
void FaultPlan::SetAttribute(const std::string& path, char attribute, bool on) {
    AttributeOverride& entry = attributes[FaultKey(path)];
    (attribute == 'h' ? entry.hidden : entry.system) = on;
}

const FaultPlan::AttributeOverride* FaultPlan::AttributesOf(const std::string& path) const {
    auto it = attributes.find(FaultKey(path));
    return it == attributes.end() ? nullptr : &it->second;
}

// Callers run this before Inject, so a call on a drive without a disk does not use up a one-time
// failure.
void FaultLayer::CheckReady(const std::string& path) const {
    if (plan_.notReady.count(DriveLetterOf(path)) != 0)
        throw Error(ErrorKind::NotReady, path, "the drive holds no disk");
}

// Finds the first unused failure planned for this operation and path. With consume false it only
// looks, and an entry marked always is never used up.
bool FaultLayer::TakeFailure(FaultOp op, const std::string& path, bool consume) {
    std::string key = FaultKey(path);
    for (FaultPlan::Failure& f : plan_.failures) {
        if (f.op != op || f.used || f.path != key)
            continue;
        if (consume && !f.always)
            f.used = true;
        return true;
    }
    return false;
}

void FaultLayer::Inject(FaultOp op, const std::string& path, ErrorKind kind) {
    if (TakeFailure(op, path))
        throw Error(kind, path, "injected failure");
}

void FaultLayer::CancelIfDue(const std::string& path) {
    // erase both tells whether the path was planned and drops it, so the stop is requested once
    // per path. The operation itself still goes on to inner_.
    if (!plan_.cancelAt.empty() && plan_.cancelAt.erase(FaultKey(path)) != 0)
        Progress().RequestStop();
}

void FaultLayer::PatchAttributes(const std::string& folder, DirEntries& entries) const {
    if (plan_.attributes.empty())
        return;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const FaultPlan::AttributeOverride* o =
            plan_.AttributesOf(JoinPath(folder, entries[i].name));
        if (o == nullptr)
            continue;
        // An empty optional means the plan says nothing about the attribute; an explicit false
        // clears it.
        if (o->hidden)
            entries.SetHidden(i, *o->hidden);
        if (o->system)
            entries.SetSystem(i, *o->system);
    }
}

Listing FaultLayer::ReadDirectory(const std::string& path, EntryFilter filter) {
    CheckReady(path);
    Inject(filter == EntryFilter::Files ? FaultOp::Files : FaultOp::Dirs, path,
           ErrorKind::AccessDenied);
    Listing listing = inner_.ReadDirectory(path, filter);
    PatchAttributes(listing.path, listing.entries);
    return listing;
}

// The failure is only looked at, so a one-time one is still there for the ReadDirectory that
// follows.
DirStamp FaultLayer::StampOf(const std::string& path) {
    // A folder that is about to fail must be read again, not answered from a cached listing.
    if (plan_.notReady.count(DriveLetterOf(path)) != 0 || TakeFailure(FaultOp::Dirs, path, false))
        return DirStamp{};
    return inner_.StampOf(path);
}

std::uint64_t FaultLayer::FileLen(const std::string& path) {
    CheckReady(path);
    Inject(FaultOp::Length, path, ErrorKind::NotFound);
    return inner_.FileLen(path);
}

std::string FaultLayer::DirQuery(const std::string& path, QueryAttr attr) {
    CheckReady(path);
    Inject(FaultOp::Query, path, ErrorKind::AccessDenied);
    std::string answer = inner_.DirQuery(path, attr);
    const FaultPlan::AttributeOverride* o = plan_.AttributesOf(path);
    if (o == nullptr)
        return answer;

    // The attributes as the scenario set them decide, so the entry is looked up afresh.
    const std::string folder = ParentOf(path);
    const std::string name = NameOf(path);
    // Reads through inner_, not through this class's ReadDirectory, so the lookup cannot trigger
    // or use up a planned Files or Dirs failure.
    auto read = [&](EntryFilter filter) {
        Listing listing = inner_.ReadDirectory(folder, filter);
        PatchAttributes(listing.path, listing.entries);
        return listing;
    };
    Listing listing = read(EntryFilter::Files);
    std::optional<DirEntry> entry = FindEntry(listing.entries, name);
    // Folders are searched only for a Directory query, and only when no file has the name.
    if (!entry && attr == QueryAttr::Directory) {
        listing = read(EntryFilter::Folders);
        entry = FindEntry(listing.entries, name);
    }
    // The patched attributes count here: a hidden or system entry gives an empty answer whichever
    // attribute was asked for.
    if (!entry || entry->hidden || entry->system)
        return {};
    if (attr == QueryAttr::Normal && entry->type == EntryType::Directory)
        return {};
    return std::string(entry->name);
}

void FaultLayer::FileCopy(const std::string& from, const std::string& to) {
    CheckReady(from);
    CheckReady(to);
    // A copy is matched by its target, for failure and cancel alike, while renames are matched by
    // their source.
    Inject(FaultOp::Copy, to, ErrorKind::AccessDenied);
    CancelIfDue(to);
    inner_.FileCopy(from, to);
}

void FaultLayer::Rename(const std::string& from, const std::string& to) {
    CheckReady(from);
    CheckReady(to);
    Inject(FaultOp::Rename, from, ErrorKind::AccessDenied);
    CancelIfDue(from);
    inner_.Rename(from, to);
}

// Shares FaultOp::Rename with Rename, so a one-time failure goes to whichever of the two comes
// first for that source.
void FaultLayer::MoveReplacing(const std::string& from, const std::string& to) {
    CheckReady(from);
    CheckReady(to);
    Inject(FaultOp::Rename, from, ErrorKind::AccessDenied);
    CancelIfDue(from);
    inner_.MoveReplacing(from, to);
}

void FaultLayer::Kill(const std::string& path) {
    CheckReady(path);
    Inject(FaultOp::Kill, path, ErrorKind::AccessDenied);
    CancelIfDue(path);
    inner_.Kill(path);
}

// Unlike the file operations, MkDir and RmDir never call CancelIfDue, so a cancel planned for a
// folder's path is not triggered by them.
void FaultLayer::MkDir(const std::string& path) {
    CheckReady(path);
    Inject(FaultOp::MkDir, path, ErrorKind::AccessDenied);
    inner_.MkDir(path);
}

void FaultLayer::RmDir(const std::string& path) {
    CheckReady(path);
    Inject(FaultOp::RmDir, path, ErrorKind::AccessDenied);
    inner_.RmDir(path);
}

FileDigest FaultLayer::DigestFile(const std::string& path, DigestRead read) {
    CheckReady(path);
    FileDigest digest = inner_.DigestFile(path, read);
    // Inverting every bit makes the hash certain to differ from the real one. Other kinds of read
    // keep the true hash.
    if (read == DigestRead::FromDevice && plan_.corrupted.count(FaultKey(path)) != 0)
        digest.hash = ~digest.hash;
    return digest;
}

DriveFormat FaultLayer::GetDriveFormat(const std::string& root) {
    CheckReady(root);
    DriveFormat format = inner_.GetDriveFormat(root);
    const char letter = DriveLetterOf(root);
    // Sizes and file system kind are overridden separately; whatever the plan leaves out keeps the
    // inner value.
    if (auto size = plan_.diskSizes.find(letter); size != plan_.diskSizes.end()) {
        format.capacity = size->second.capacity;
        format.allocationUnit = size->second.allocationUnit;
    }
    if (auto kind = plan_.fileSystems.find(letter); kind != plan_.fileSystems.end())
        format.kind = kind->second;
    return format;
}

// A drive that is not ready gives empty counts here instead of an error, as do an unknown drive
// and a missing figure. The drive's own freeMB entry goes before defaultFreeMB.
DiskFreeCounts FaultLayer::GetDiskFreeSpace(const std::string& folder) {
    char letter = DriveLetterOf(folder);
    if (letter == 0 || plan_.notReady.count(letter) != 0)
        return {};
    bool known = false;
    for (const DriveInfo& d : inner_.Drives())
        known = known || d.letter == letter;
    if (!known)
        return {};
    auto it = plan_.freeMB.find(letter);
    std::optional<double> mb = it == plan_.freeMB.end() ? plan_.defaultFreeMB : it->second;
    if (!mb)
        return {};
    // The counts multiply to exactly the scenario's figure, rounded to whole bytes; in
    // clusters of 4096 bytes where it divides, as a real disk's are.
    auto bytes = static_cast<std::uint64_t>(std::llround(*mb * 1048576.0));
    // 1.5 MB is 1572864 bytes, which gives 384 clusters of 8 x 512 bytes and a last count of 768.
    // 0.001 MB rounds to 1049 bytes, no multiple of 4096, so it is counted in single bytes.
    if (bytes % 4096 == 0)
        return {8, 512, bytes / 4096, bytes / 4096 * 2};
    return {1, 1, bytes, bytes * 2};
}

void FaultLayer::FlushDrive(const std::string& root) {
    CheckReady(root);
    inner_.FlushDrive(root);
}

// Starts nothing: inner_ is not called, and the request goes to the transcript with its result. A
// planned failure takes precedence over the plan's shellResult.
int FaultLayer::ShellExecute(const std::string& file, const std::string& directory,
                             int showCommand) {
    int result = TakeFailure(FaultOp::Shell, file) ? kShellNoAssociation : plan_.shellResult;
    transcript_.Add("shell " + Quoted(file) + " " + Quoted(directory) + " " +
                    std::to_string(showCommand) + " -> " + std::to_string(result));
    return result;
}

} // namespace tavix::headless
