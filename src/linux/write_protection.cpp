#include "linux/write_protection.h"

#include "linux/system_error.h"
#include "services/error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tavix {

void RefuseWriteProtected(int atFd, const char* atPath, const struct stat& st,
                          const std::string& windowsPath) {
    if (!S_ISREG(st.st_mode))
        return;
    // The bits first: root may write any file, so only they tell a read-only file for root.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        throw Error(ErrorKind::AccessDenied, windowsPath, "write-protected");
    // The owner's right to write is the owner's bit alone, whatever access lists the file has,
    // and root's is its privilege: only the others need the kernel's check, one call more for
    // every file of a tree. The program never changes its user, so it asks for it once.
    static const uid_t me = geteuid();
    if (me == 0 || (st.st_uid == me && (st.st_mode & S_IWUSR) != 0))
        return;
    if (faccessat(atFd, atPath, W_OK, AT_EACCESS) != 0)
        ThrowSystemError(errno, windowsPath, "access");
}

} // namespace tavix
