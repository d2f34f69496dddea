/*
 * Gives a test its own temporary host folder, presented to the file system under test as drive c:.
 * The constructor makes the folder and the destructor removes it with all it holds, so an object
 * must outlive whatever uses its paths. The helpers that make or check entries pass their relative
 * paths through Host, and those making a file, link or FIFO create the parent folders first.
 */
#include "support/temp_drive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/stat.h>

namespace tavix::test {

namespace fs = std::filesystem;

TempDrive::TempDrive() {
    std::string pattern = (fs::temp_directory_path() / "tavix-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern then holds the real folder name.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp " + pattern);
    root_ = pattern;
}

TempDrive::~TempDrive() {
    std::error_code ignored;
    // The error_code overload reports failure without a filesystem_error, which must not leave a
    // destructor. Links are removed, not followed.
    fs::remove_all(root_, ignored);
}

LinuxFileSystemOptions TempDrive::Options() const {
    LinuxFileSystemOptions options;
    options.drives = std::vector<DriveMapping>{{'c', DriveKind::Fixed, root_, {}}};
    options.currentDirectory = "c:\\";
    options.windowsDirectory = "c:\\WINDOWS";
    return options;
}

std::string TempDrive::Host(const std::string& rel) const {
    std::string host = root_;
    if (!rel.empty())
        host += "/" + rel;
    // Starts after the root, so only the caller's part is converted: "src\a.txt" becomes root_ +
    // "/src/a.txt".
    for (std::size_t i = root_.size(); i < host.size(); ++i)
        if (host[i] == '\\')
            host[i] = '/';
    return host;
}

void TempDrive::Dirs(std::initializer_list<std::string> rels) const {
    for (const std::string& rel : rels)
        fs::create_directories(Host(rel));
}

void TempDrive::File(const std::string& rel, std::uint64_t size) const {
    fs::path host = Host(rel);
    fs::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << std::string(static_cast<std::size_t>(size), 'x');
}

void TempDrive::Link(const std::string& rel, const std::string& targetRel) const {
    fs::path host = Host(rel);
    fs::create_directories(host.parent_path());
    // The target need not exist, so dangling links can be made too.
    fs::create_symlink(Host(targetRel), host);
}

void TempDrive::Fifo(const std::string& rel) const {
    fs::path host = Host(rel);
    fs::create_directories(host.parent_path());
    if (mkfifo(host.c_str(), 0644) != 0)
        throw std::runtime_error("mkfifo " + host.string());
}

bool TempDrive::Exists(const std::string& rel) const {
    std::error_code ignored;
    // symlink_status looks at the link itself, so a dangling link counts as existing.
    return fs::symlink_status(Host(rel), ignored).type() != fs::file_type::not_found;
}

} // namespace tavix::test
