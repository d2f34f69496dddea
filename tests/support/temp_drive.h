#pragma once
// A fresh temporary host folder that serves as drive c: of a real LinuxFileSystem, with small
// helpers that make folders, files, links and FIFOs in it from Windows-style relative paths
// ("a\b\c.txt"). Everything is removed when the object goes.

#include "platform/linux/linux_file_system.h"

#include <cstdint>
#include <initializer_list>
#include <string>

namespace tavix::test {

class TempDrive {
public:
    TempDrive();
    ~TempDrive();
    TempDrive(const TempDrive&) = delete;
    TempDrive& operator=(const TempDrive&) = delete;

    // Options of a LinuxFileSystem whose only drive, c: (fixed), is this folder, with the
    // current directory at its root.
    LinuxFileSystemOptions Options() const;

    // The host path of a relative path ("a\b" is <root>/a/b; "" is the root).
    std::string Host(const std::string& rel) const;

    void Dirs(std::initializer_list<std::string> rels) const;
    void File(const std::string& rel, std::uint64_t size = 0) const;
    // A symbolic link at rel to the host path of targetRel.
    void Link(const std::string& rel, const std::string& targetRel) const;
    void Fifo(const std::string& rel) const;
    bool Exists(const std::string& rel) const;

private:
    std::string root_;
};

} // namespace tavix::test
