#include "app/status_lines.h"

#include "text/number_format.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tavix {

namespace {

// The bytes of the listed files that `wanted` flags, or of all of them, each read afresh: the
// files may have changed since the list was read. A system file of this machine (a FIFO, a
// socket, a device node, a dangling link), which the lists show with System Files on, holds no
// bytes of its own: it counts 0. A file that vanished still fails, as it must. `count` is how
// many were read.
double ListedBytes(FileSystem& fs, const Pane& pane, const std::vector<std::uint8_t>* wanted,
                   int& count) {
    const NameList& listed = *pane.files.Names();
    std::vector<std::string_view> names;
    names.reserve(wanted == nullptr ? listed.size() : 0);
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (wanted == nullptr || (*wanted)[i] != 0)
            names.push_back(listed[i]);
    count = static_cast<int>(names.size());
    double total = 0;
    for (const std::optional<std::uint64_t>& bytes : fs.FileLens(pane.Folder(), names))
        total += bytes ? static_cast<double>(*bytes) : 0;
    return total;
}

} // namespace

double DiskFreeMB(FileSystem& fs, const std::string& folder) {
    DiskFreeCounts counts = fs.GetDiskFreeSpace(folder);
    // In floating point: the product of the counts of a large disk does not fit 32 bits, and
    // a double holds any realistic byte count exactly.
    double freeBytes = static_cast<double>(counts.sectorsPerCluster) *
                       static_cast<double>(counts.bytesPerSector) *
                       static_cast<double>(counts.freeClusters);
    double megabytes = freeBytes / 1024 / 1024;
    return ReadNumber(FormatPicture(megabytes, "0.00"));
}

void ShowFreeSpace(Pane& pane, FileSystem& fs) {
    double megabytes = DiskFreeMB(fs, pane.Folder());
    pane.freeMB = megabytes;
    pane.freeSpaceLine.SetCaption("Disk Free Space:  " + PlainNumberText(megabytes) + " MB");
}

void ShowSelection(Pane& pane, FileSystem& fs) {
    int count = 0;
    const double total = ListedBytes(fs, pane, nullptr, count);
    auto [text, unit] = FormatSize(total, pane.mbPicture);
    pane.selectionLine.SetCaption("0 of " + std::to_string(count) + " files selected  (" + text +
                                  unit + ")");
}

void ShowClickedSelection(Pane& pane, FileSystem& fs) {
    int selected = 0;
    const double bytes = ListedBytes(fs, pane, &pane.files.SelectionFlags(), selected);
    const int count = pane.files.ListCount();
    pane.selectedBytes = bytes;
    if (selected == 0) {
        ShowSelection(pane, fs);
        return;
    }
    auto [text, unit] = FormatSize(bytes, "###.#");
    pane.selectionLine.SetCaption(std::to_string(selected) + " of " + std::to_string(count) +
                                  " files selected  (" + text + unit + ")");
}

} // namespace tavix
