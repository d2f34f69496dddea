#include "diskcopy/temporary_folder.h"

#include "services/error.h"

#include <cstdio>
#include <string_view>

namespace tavix {

namespace {

constexpr std::string_view kSeriesName = "TVHandler";
constexpr int kFirstNumber = 1;
constexpr int kLastNumber = 999999;
constexpr std::string_view kMarkName = ".erasure-begun";

std::string NumberedName(int number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06d", number);
    return std::string(kSeriesName) + std::string(digits);
}

// The drive of a path, as FlushDrive takes it ("c:\").
std::string DriveRootOf(const std::string& path) {
    return path.size() >= 2 && path[1] == ':' ? path.substr(0, 2) + "\\" : "\\";
}

} // namespace

TemporaryFolder::TemporaryFolder(FileSystem& fs, const std::string& windowsDir)
    : fs_(fs), windowsDir_(windowsDir), path_(windowsDir + NumberedName(kFirstNumber)),
      mark_(path_ + "\\" + std::string(kMarkName)) {}

bool TemporaryFolder::Exists() {
    try {
        return !fs_.DirQuery(path_, QueryAttr::Directory).empty();
    } catch (const Error&) {
        return false;
    }
}

bool TemporaryFolder::Marked() {
    try {
        return !fs_.DirQuery(mark_, QueryAttr::Directory).empty();
    } catch (const Error&) {
        return true;
    }
}

void TemporaryFolder::Mark() {
    fs_.MkDir(mark_);
    fs_.FlushDrive(DriveRootOf(path_));
}

void TemporaryFolder::Unmark() {
    fs_.RmDir(mark_);
}

std::string TemporaryFolder::SetAside() {
    for (int number = kFirstNumber + 1;; ++number) {
        const std::string aside = windowsDir_ + NumberedName(number);
        try {
            fs_.Rename(path_, aside);
            return aside;
        } catch (const Error& error) {
            if (error.Kind() != ErrorKind::Exists || number == kLastNumber)
                throw;
        }
    }
}

} // namespace tavix
