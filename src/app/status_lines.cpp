#include "app/status_lines.h"

#include "services/error.h"
#include "text/number_format.h"

namespace tavix {

namespace {

// The bytes a listed entry adds to a status line. A system file of this machine (a FIFO, a
// socket, a device node, a dangling link), which the lists show with System Files on, holds no
// bytes of its own: it counts 0. A file that vanished still fails, as it must.
double ListedLength(FileSystem& fs, const std::string& path) {
    try {
        return static_cast<double>(fs.FileLen(path));
    } catch (const Error& error) {
        if (error.Kind() == ErrorKind::NotAFile)
            return 0;
        throw;
    }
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
    // Every length is read afresh: the files may have changed since the list was read.
    double total = 0;
    const int count = pane.files.ListCount();
    for (int i = 0; i < count; ++i)
        total += ListedLength(fs, pane.PathOf(pane.files.List(i)));
    auto [text, unit] = FormatSize(total, pane.mbPicture);
    pane.selectionLine.SetCaption("0 of " + std::to_string(count) + " files selected  (" + text +
                                  unit + ")");
}

void ShowClickedSelection(Pane& pane, FileSystem& fs) {
    int selected = 0;
    double bytes = 0;
    const int count = pane.files.ListCount();
    for (int i = 0; i < count; ++i) {
        if (!pane.files.Selected(i))
            continue;
        bytes += ListedLength(fs, pane.PathOf(pane.files.List(i)));
        ++selected;
    }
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
