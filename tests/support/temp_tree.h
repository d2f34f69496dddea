#pragma once
// A fresh temporary host folder, the one every test makes its files, drives and mount points in,
// with helpers that make entries from a list and read them back by their host names. Names are byte
// strings: a "\" or a byte that is not UTF-8 is made as it is. Every helper that makes an entry
// makes the folders on its way. Everything is removed when the object goes.

#include "linux/linux_file_system.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::test {

class TempTree {
public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& Root() const { return root_; }
    // The host path of `rel`, a path below the root with "/" between its names ("" is the root).
    std::string Host(std::string_view rel) const;

    // Makes each entry: "dir/" a folder, "name" an empty file, "name=text" a file holding
    // text.
    void Make(std::initializer_list<std::string_view> entries) const;
    void Write(std::string_view rel, std::string_view content) const;
    // A file of `size` bytes, for tests that care how much it holds, not what.
    void File(std::string_view rel, std::size_t size) const;
    void Folder(std::string_view rel) const;
    // A symbolic link holding `target` as it is: Host(...) for an absolute one.
    void Link(std::string_view rel, const std::string& target) const;
    void Fifo(std::string_view rel) const;
    void Socket(std::string_view rel) const;

    std::string Read(std::string_view rel) const;
    bool Exists(std::string_view rel) const; // the entry itself, a dangling link included
    // The names in a folder, sorted by their bytes.
    std::vector<std::string> Names(std::string_view rel = "") const;

    // Options of a LinuxFileSystem whose one drive, c: (fixed), is the root, with the current
    // directory at the root.
    LinuxFileSystemOptions Options() const;

private:
    std::string root_;
};

} // namespace tavix::test
