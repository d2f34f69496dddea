// The lengths of many files of one folder at once, which the Linux service reads on several
// threads from a few thousand names on.

#include "linux/linux_file_system.h"
#include "services/error.h"
#include "support/temp_tree.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavix {
namespace {

using test::TempTree;

// The lengths of many files of a folder at once: a list long enough to be read side by side
// and a short one, both with every kind of entry among plain files, answer as FileLen does.
TEST(FileLens, AnswerForEachNameAsFileLen) {
    TempTree tree;
    tree.Make({"five.txt=12345", "Folder/", "back\\slash=1234"});
    tree.Link("link", tree.Host("five.txt"));
    tree.Link("dangling", tree.Host("nothing"));
    tree.Fifo("fifo");
    constexpr int kPlain = 5000;
    for (int i = 0; i < kPlain; ++i)
        tree.File("plain" + std::to_string(i), static_cast<std::size_t>(i % 7));
    LinuxFileSystem fs(tree.Options());
    // Name, and its length; none for what is no regular file.
    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> special = {
        {"five.txt", 5},
        {"FIVE.TXT", 5},
        {"link", 5},
        {"Folder", {}},
        {"fifo", {}},
        {"dangling", {}},
        {"back\xEF\x81\x9Cslash", 4},
    };
    for (const int plain : {10, kPlain}) {
        SCOPED_TRACE(plain);
        std::vector<std::string> names;
        std::vector<std::optional<std::uint64_t>> expected;
        for (int i = 0; i < plain; ++i) {
            names.push_back("plain" + std::to_string(i));
            expected.emplace_back(i % 7);
            if (i % 3 == 0) {
                const auto& [name, length] =
                    special[static_cast<std::size_t>(i / 3) % special.size()];
                names.push_back(name);
                expected.push_back(length);
            }
        }
        const std::vector<std::string_view> views(names.begin(), names.end());
        EXPECT_EQ(fs.FileLens("c:\\", views), expected);

        // The first name whose length cannot be read fails the whole, as its FileLen would.
        std::vector<std::string_view> missing = views;
        missing.insert(missing.end() - 1, "missing");
        missing.push_back("missing too");
        try {
            fs.FileLens("c:\\", missing);
            ADD_FAILURE() << "no failure";
        } catch (const Error& error) {
            const std::string what = error.what();
            EXPECT_EQ(error.Kind(), ErrorKind::NotFound);
            EXPECT_NE(what.find("c:\\missing"), std::string::npos) << what;
            EXPECT_EQ(what.find("missing too"), std::string::npos) << what;
        }
    }
}

} // namespace
} // namespace tavix
