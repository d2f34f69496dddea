#pragma once
// What the soak plays over: a private folder holding the sandbox of drives and, beside it, a
// sentinel tree that no gesture may change. The sandbox reaches the sentinel through links
// (to its folders, its files, a FIFO in it) and a hard link, as a user's folders reach files
// kept elsewhere. The process's temporary folder is pointed into the private folder for the
// soak's life, so that anything the program leaves there is seen.
//
// Drives: c: fixed (a small tree with hidden, system, case-twin and byte-string names, a chain
// too deep for the walker and one of long names), d: removable (a disk for Disk Copy), e:
// removable with no disk in it. Disks are swapped as a user swaps them: the folder of a
// removable drive goes to a shelf beside the drives, and another disk from the shelf, or none,
// takes its place.

#include "linux/linux_file_system.h"
#include "runtime/headless/sandbox.h"
#include "soak_random.h"
#include "support/temp_tree.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavix::soak {

class SoakWorld {
public:
    SoakWorld();
    ~SoakWorld();
    SoakWorld(const SoakWorld&) = delete;
    SoakWorld& operator=(const SoakWorld&) = delete;

    // The sandbox's drives, with an opener that starts nothing real.
    LinuxFileSystemOptions Options() const;

    // Every entry below the sentinel: path, type, size, mode, modification time, and the
    // content's hash (a link's target text). The link count and change time are left out: a
    // hard link's other name lives in the sandbox, and removing it is the user's right.
    std::vector<std::string> SentinelRecord() const;
    // What lies outside the sandbox and sentinel that the program could have made: the
    // entries of the private folder, of the temporary folder, of the working directory, and
    // whether the default Windows directory exists.
    std::vector<std::string> Surroundings() const;
    // Takes the disk out of a removable drive (d: or e:, letter 0 for either), if one is in,
    // and puts another from the shelf in, or none; says what was done.
    std::string SwapDisk(Random& random, char letter = 0);
    // The entries at the top of the sandbox and on the shelf, as they are and as the disks
    // swapped so far leave them: nothing else may appear there, no drive's folder made anew.
    std::vector<std::string> SandboxTop() const;
    std::vector<std::string> ExpectedSandboxTop() const;

    // How many entries the drives and the shelf hold now.
    std::size_t SandboxEntries() const;

    // Whether a host path that exists leads, links resolved, out of the sandbox.
    bool LeadsOutside(const std::string& hostPath) const;

private:
    void MakeSentinel() const;
    void MakeDrives() const;

    test::TempTree private_; // the private folder, removed after everything in it has gone
    std::string sentinel_;   // private_/sentinel
    std::string savedTmpDir_;
    bool hadTmpDir_ = false;
    std::unique_ptr<headless::Sandbox> sandbox_;
    std::string sandboxRoot_; // the sandbox's folder, links resolved
    std::string shelf_;       // sandboxRoot_/shelf: the disks in no drive
    // The disk in each removable drive, "" for none.
    std::map<char, std::string> inDrive_ = {{'d', "source"}, {'e', ""}};
    std::vector<std::string> onShelf_ = {"blank", "other"};
};

} // namespace tavix::soak
