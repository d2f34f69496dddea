// The look-up of a host path by its whole path, which a placed copy is checked by once a mount
// changed: it must reach a file below a folder chain longer than the kernel takes in one call,
// and tell a missing entry as such there too.

#include "linux/fresh_lookup.h"
#include "support/temp_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

namespace tavix {
namespace {

using test::TempTree;

// A chain of folders of long names below `root`, made and removed one at a time relative to the
// folder before (no whole path of its end fits in one call), with a file "f.txt" at its end.
class FolderChain {
public:
    FolderChain(const std::string& root, int levels) : host_(root) {
        folders_.push_back(open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        for (int i = 0; i < levels; ++i) {
            names_.push_back(std::to_string(i) + std::string(200, 'd'));
            mkdirat(folders_.back(), names_.back().c_str(), 0755);
            folders_.push_back(
                openat(folders_.back(), names_.back().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            host_ += "/" + names_.back();
        }
        close(openat(folders_.back(), "f.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        fstatat(folders_.back(), "f.txt", &file_, AT_SYMLINK_NOFOLLOW);
    }
    ~FolderChain() {
        unlinkat(folders_.back(), "f.txt", 0);
        for (std::size_t i = names_.size(); i > 0; --i) {
            close(folders_[i]);
            unlinkat(folders_[i - 1], names_[i - 1].c_str(), AT_REMOVEDIR);
        }
        close(folders_.front());
    }
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

    // The host path of the chain's last folder.
    const std::string& Host() const { return host_; }
    const struct stat& File() const { return file_; }

private:
    std::string host_;
    std::vector<std::string> names_;
    std::vector<int> folders_;
    struct stat file_ {};
};

TEST(FreshLookup, ReachesAndMissesAtAnyLength) {
    TempTree tree;
    tree.Make({"near/", "far/"});
    const FolderChain near(tree.Host("near"), 1);
    const FolderChain far(tree.Host("far"), 30);
    ASSERT_GT(far.Host().size(), std::size_t{PATH_MAX});

    struct Case {
        const char* name;
        std::string host;
        int err;
        const struct stat* found;
    };
    const Case cases[] = {
        {"a short path", near.Host() + "/f.txt", 0, &near.File()},
        {"a path beyond PATH_MAX", far.Host() + "/f.txt", 0, &far.File()},
        {"a missing file beyond PATH_MAX", far.Host() + "/g.txt", ENOENT, nullptr},
        {"a missing folder on the way beyond PATH_MAX", far.Host() + "/none/f.txt", ENOENT,
         nullptr},
        {"a file on the way beyond PATH_MAX", far.Host() + "/f.txt/f.txt", ENOTDIR, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct stat st {};
        EXPECT_EQ(StatByWholePath(c.host, st, AT_SYMLINK_NOFOLLOW), c.err);
        if (c.found != nullptr) {
            EXPECT_EQ(st.st_dev, c.found->st_dev);
            EXPECT_EQ(st.st_ino, c.found->st_ino);
        }
    }
}

} // namespace
} // namespace tavix
