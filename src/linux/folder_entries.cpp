/*
 * Sorts folder entries into file, folder or other by the kernel's type byte, with a stat only for
 * links and unknown types.
 */
#include "linux/folder_entries.h"

#include <fcntl.h>

namespace tavix {

EntryType TypeOfMode(mode_t mode) {
    if (S_ISREG(mode))
        return EntryType::File;
    if (S_ISDIR(mode))
        return EntryType::Directory;
    return EntryType::Other;
}

EntryType EntryTypeOf(int folder, const char* name, unsigned char type, bool& link) {
    if (type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return EntryType::Other;
        if (!S_ISLNK(st.st_mode))
            return TypeOfMode(st.st_mode);
        // Falls into the link case below, which follows it with a second stat.
        type = DT_LNK;
    }
    switch (type) {
    case DT_REG:
        return EntryType::File;
    case DT_DIR:
        return EntryType::Directory;
    case DT_LNK: {
        // Set before the stat, so a dangling link is flagged too; no path clears it, so the caller
        // initialises it.
        link = true;
        struct stat st;
        if (fstatat(folder, name, &st, 0) != 0)
            return EntryType::Other;
        return TypeOfMode(st.st_mode);
    }
    default:
        return EntryType::Other;
    }
}

} // namespace tavix
