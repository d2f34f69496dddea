#include "linux/kept_folders.h"

#include <fcntl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavix {
namespace {

struct KeptCase {
    const char* windows;
    const char* host;
};

// Keeps each folder as if a reading had opened it; the handles are of "/", since what is asked
// here is only which folders stay kept.
void KeepAll(KeptFolders& kept, const std::vector<KeptCase>& folders) {
    for (const KeptCase& c : folders) {
        ResolvedPath folder;
        folder.host = c.host;
        folder.rootLength = 2;
        folder.exists = true;
        kept.KeepOpened(c.windows, std::move(folder),
                        UniqueFd(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)));
    }
}

// A removal forgets the folder it removes and everything kept below it, whatever the case it
// was named in, and nothing else: not a sibling whose name begins with the removed one's, nor
// its parent.
TEST(KeptFolders, ForgettingAFolderForgetsWhatLiesBelowItAndNothingElse) {
    FolderNames names;
    KeptFolders kept(names);
    ASSERT_TRUE(kept.Begin());
    KeepAll(kept, {
                      {"c:\\Ol", "/t/Ol"},
                      {"c:\\Old", "/t/Old"},
                      {"c:\\Old\\Sub", "/t/Old/Sub"},
                      {"c:\\Old\\Sub\\Deep", "/t/Old/Sub/Deep"},
                      {"c:\\Old-2", "/t/Old-2"},
                      {"c:\\Old.x", "/t/Old.x"},
                      {"c:\\Old2", "/t/Old2"},
                      {"c:\\Older\\Sub", "/t/Older/Sub"},
                      {"c:\\\xC3\x84rger", "/t/\xC3\x84rger"},
                      {"c:\\\xC3\x84rger\\In", "/t/\xC3\x84rger/In"},
                  });
    kept.Forget("/t/OLD");
    kept.Forget("/t/\xC3\xA4rger"); // the same name in lower case
    struct Expected {
        const char* windows;
        bool kept;
    };
    const Expected expected[] = {
        {"c:\\Ol", true},
        {"c:\\Old", false},
        {"c:\\Old\\Sub", false},
        {"c:\\Old\\Sub\\Deep", false},
        {"c:\\Old-2", true},
        {"c:\\Old.x", true},
        {"c:\\Old2", true},
        {"c:\\Older\\Sub", true},
        {"c:\\\xC3\x84rger", false},
        {"c:\\\xC3\x84rger\\In", false},
    };
    for (const Expected& e : expected)
        EXPECT_EQ(kept.Find(e.windows) != nullptr, e.kept) << e.windows;

    // A folder kept again after its removal is kept as any other, and forgotten as any other by
    // the next removal; so are more folders than the scope keeps, of which the oldest were let
    // go in between.
    KeepAll(kept, {{"c:\\Old", "/t/Old"}, {"c:\\Old\\Again", "/t/Old/Again"}});
    EXPECT_NE(kept.Find("c:\\Old"), nullptr);
    std::vector<std::string> windows;
    std::vector<std::string> hosts;
    for (int i = 0; i < 100; ++i) {
        windows.push_back("c:\\Many\\" + std::to_string(i));
        hosts.push_back("/t/Many/" + std::to_string(i));
    }
    std::vector<KeptCase> many;
    for (std::size_t i = 0; i < windows.size(); ++i)
        many.push_back({windows[i].c_str(), hosts[i].c_str()});
    KeepAll(kept, many);
    KeepAll(kept, {{"c:\\Many-2", "/t/Many-2"}});
    kept.Forget("/t/old");
    kept.Forget("/t/many");
    for (const char* gone : {"c:\\Old", "c:\\Old\\Again", "c:\\Many\\99"})
        EXPECT_EQ(kept.Find(gone), nullptr) << gone;
    EXPECT_NE(kept.Find("c:\\Many-2"), nullptr);
    kept.Forget("/");
    for (const char* windows : {"c:\\Ol", "c:\\Old", "c:\\Old2", "c:\\Older\\Sub"})
        EXPECT_EQ(kept.Find(windows), nullptr) << windows;
    EXPECT_TRUE(kept.End());
}

} // namespace
} // namespace tavix
