// The debris of killed copies: which names can be the service's own temporary files, and which
// files of such a name a sweep of their folder removes. Only a regular file that nobody holds
// locked goes; anything else of the name, or a file still being written, stays untouched.

#include "linux/debris.h"
#include "support/temp_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavix {
namespace {

using test::TempTree;

struct NameCase {
    const char* name;
    bool temporary;
};

TEST(TemporaryName, OnlyTheServicesOwnPatternCounts) {
    const NameCase cases[] = {
        {".tavix-123-4.tmp", true},      {".tavix-4194305-1.tmp", true},
        {".tavix-rename-77.tmp", false}, // a case-only rename's own file
        {".tavix-notes.tmp", false},     {".tavix--4.tmp", false},
        {".tavix-123-.tmp", false},      {".tavix-123-4-5.tmp", false},
        {".tavix-12a-4.tmp", false},     {".tavix-123-4.tmp.bak", false},
        {".tavix-123-4.TMP", false},     {".TAVIX-123-4.tmp", false},
        {"tavix-123-4.tmp", false},      {".tavix-.tmp", false},
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(IsTemporaryName(c.name), c.temporary) << c.name;
}

// Holds the writer's lock of a file, as a copy that is still writing it does.
class Writer {
public:
    explicit Writer(const std::string& host) : fd_(open(host.c_str(), O_WRONLY | O_CLOEXEC)) {
        HoldAsWritten(fd_);
    }
    ~Writer() { close(fd_); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

private:
    int fd_;
};

TEST(Debris, ASweepRemovesOnlyStaleTemporaryFiles) {
    TempTree tree;
    tree.Make({"dst/a.txt=alpha", "dst/.tavix-4194305-1.tmp=half a copy",
               "dst/.tavix-4194305-2.tmp=a read-only half", "dst/.tavix-77-3.tmp=being written",
               "dst/.tavix-rename-77.tmp=the user's file", "dst/.tavix-4194305-4.tmp/inside=kept",
               "elsewhere.txt=pointed to"});
    chmod(tree.Host("dst/.tavix-4194305-2.tmp").c_str(), 0444);
    tree.Link("dst/.tavix-4194305-5.tmp", tree.Host("elsewhere.txt"));
    tree.Fifo("dst/.tavix-4194305-6.tmp");
    Writer writer(tree.Host("dst/.tavix-77-3.tmp"));

    const int folder = open(tree.Host("dst").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    EXPECT_TRUE(RemoveDebris(folder));
    EXPECT_FALSE(RemoveDebris(folder)) << "nothing stale is left for a second sweep";
    close(folder);

    EXPECT_EQ(tree.Names("dst"),
              (std::vector<std::string>{".tavix-4194305-4.tmp", ".tavix-4194305-5.tmp",
                                        ".tavix-4194305-6.tmp", ".tavix-77-3.tmp",
                                        ".tavix-rename-77.tmp", "a.txt"}));
    EXPECT_EQ(tree.Read("dst/.tavix-77-3.tmp"), "being written");
    EXPECT_EQ(tree.Read("dst/.tavix-4194305-4.tmp/inside"), "kept");
    EXPECT_EQ(tree.Read("elsewhere.txt"), "pointed to");
}

} // namespace
} // namespace tavix
