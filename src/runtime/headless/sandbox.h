#pragma once
// A fresh temporary folder that stands for the drives of one scenario: one host folder per
// drive, the files the scenario makes, and the options that point the Linux file-system
// service at them. Everything is removed when the sandbox goes, also after a failure.

#include "linux/linux_file_system.h"
#include "runtime/headless/fault_layer.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavix::headless {

// A sandbox that cannot be set up as asked (a path without a drive, a drive it lacks, a file the
// host refused to make). The run that asked for it stops with the reason.
class SandboxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class DriveSetup { Fixed, Removable, NotReady };

struct SandboxDrive {
    char letter = 'c'; // lower case
    DriveSetup setup = DriveSetup::Fixed;
    std::string label;
};

class Sandbox {
public:
    // Without any drive: one fixed drive c:.
    explicit Sandbox(std::vector<SandboxDrive> drives);
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // The current directory at start; made when it is missing.
    void SetCurrentDirectory(const std::string& windowsPath);
    // The Windows directory the service reports; made when it is missing.
    void SetWindowsDirectory(const std::string& windowsPath);
    LinuxFileSystemOptions Options() const;

    void MakeDir(const std::string& windowsPath) const;
    // A file of `size` bytes whose content is a fixed function of its path; the part beyond the
    // first megabyte is a hole, so that gigabyte files cost nothing.
    void MakeFile(const std::string& windowsPath, std::uint64_t size) const;
    void MakeLink(const std::string& windowsPath, const std::string& targetWindowsPath) const;
    void Remove(const std::string& windowsPath) const;

    // What is on disk under a path, one line per entry, in the scenario's tree format.
    std::vector<std::string> Tree(const std::string& windowsPath, const FaultPlan& plan) const;

    // The host path of a Windows path: each component that exists is found as the program finds
    // it (its exact name first, then any spelling), the rest are taken as written.
    std::string HostPath(const std::string& windowsPath) const;

private:
    std::optional<std::string> WindowsPathOf(const std::string& hostPath) const;
    std::string DriveRoot(char letter) const;

    std::string root_;
    std::vector<SandboxDrive> drives_;
    std::string currentDirectory_ = "c:\\";
    std::string windowsDirectory_ = "c:\\WINDOWS";
};

} // namespace tavix::headless
