#include "generator.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tavix::bench {

namespace {

namespace fs = std::filesystem;

// Bump when anything below changes what is made, so that an older set is made again.
constexpr std::string_view kStampName = ".tavix-bench-data";
constexpr std::string_view kStampText = "tavix-bench data version 1\n";

constexpr std::uint64_t KiB = 1024;
constexpr std::uint64_t MiB = 1024 * KiB;
constexpr std::uint64_t GiB = 1024 * MiB;

// SplitMix64: small, fast and the same everywhere; the data needs no better randomness.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in 0 .. bound - 1.
    std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }

private:
    std::uint64_t state_;
};

// Writes a file of `size` real bytes (no holes: a copy must move every byte) drawn from `seed`.
void WriteFile(const fs::path& path, std::uint64_t size, std::uint64_t seed) {
    static std::vector<std::uint64_t> buffer(MiB / sizeof(std::uint64_t));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path.string() + ": " + std::strerror(errno));
    Random random(seed);
    std::uint64_t left = size;
    while (left > 0) {
        std::uint64_t chunk = std::min<std::uint64_t>(left, MiB);
        std::size_t words = static_cast<std::size_t>((chunk + 7) / 8);
        for (std::size_t w = 0; w < words; ++w)
            buffer[w] = random.Next();
        const char* bytes = reinterpret_cast<const char*>(buffer.data());
        std::uint64_t done = 0;
        while (done < chunk) {
            ssize_t n = ::write(fd, bytes + done, static_cast<std::size_t>(chunk - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                int err = errno;
                ::close(fd);
                throw std::runtime_error("cannot write " + path.string() + ": " +
                                         std::strerror(err));
            }
            done += static_cast<std::uint64_t>(n);
        }
        left -= chunk;
    }
    if (::close(fd) != 0)
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
}

// The size at quantile u (0 <= u < 1) of the mixed distribution of the tree and the selection:
// a few empty files, half of them below 8 KiB, a long tail up to 4 MiB. Log-uniform inside each
// band, so that every order of magnitude is present.
std::uint64_t MixedSize(double u) {
    struct Band {
        double upTo;     // quantile where the band ends
        double fromLog2; // log2 of the smallest size in the band
        double toLog2;   // log2 of the largest
    };
    constexpr std::array<Band, 4> bands{{
        {0.50, 0, 13},  // 1 B .. 8 KiB
        {0.90, 13, 16}, // 8 KiB .. 64 KiB
        {0.99, 16, 19}, // 64 KiB .. 512 KiB
        {1.00, 19, 22}, // 512 KiB .. 4 MiB
    }};
    constexpr double emptyShare = 0.02;
    if (u < emptyShare)
        return 0;
    double from = emptyShare;
    for (const Band& band : bands) {
        if (u < band.upTo) {
            double t = (u - from) / (band.upTo - from);
            return static_cast<std::uint64_t>(
                std::llround(std::exp2(band.fromLog2 + t * (band.toLog2 - band.fromLog2))));
        }
        from = band.upTo;
    }
    return 4 * MiB;
}

// `count` sizes of the mixed distribution, one per stratum so that the median is 8 KiB on the
// dot whatever the count, in a shuffled order; the largest is exactly 4 MiB.
std::vector<std::uint64_t> MixedSizes(std::size_t count, Random& random) {
    std::vector<std::uint64_t> sizes(count);
    for (std::size_t k = 0; k < count; ++k)
        sizes[k] = MixedSize((static_cast<double>(k) + 0.5) / static_cast<double>(count));
    sizes.back() = 4 * MiB;
    for (std::size_t k = count - 1; k > 0; --k)
        std::swap(sizes[k], sizes[random.Below(k + 1)]);
    return sizes;
}

std::string Numbered(const char* format, std::size_t n) {
    std::array<char, 64> text{};
    std::snprintf(text.data(), text.size(), format, n);
    return text.data();
}

// 100,000 small files (0 to 1 KiB) whose names mix case and extensions, so that the listing's
// case-insensitive sort has real work to do.
void MakeFlat(const fs::path& dir) {
    constexpr std::array<const char*, 4> stems{"alpha", "Beta", "gamma", "DELTA"};
    constexpr std::array<const char*, 4> extensions{".txt", ".DAT", ".c", ".Jpeg"};
    fs::create_directory(dir);
    Random random(1);
    for (std::size_t i = 0; i < 100'000; ++i) {
        std::string name = std::string(stems[i % 4]) + Numbered("_%06zu", (i * 7919) % 100'000) +
                           extensions[(i / 4) % 4];
        WriteFile(dir / name, random.Below(KiB + 1), 1'000'000 + i);
    }
}

// 10,000 files in 1,000 folders (the root and 999 below it) at most 8 levels deep: a chain that
// reaches level 8, then each further folder under a random folder that is not at level 8 yet.
void MakeTree(const fs::path& root) {
    constexpr std::size_t kFolders = 1'000;
    constexpr std::size_t kFilesPerFolder = 10;
    constexpr int kDeepest = 8;
    struct Folder {
        fs::path path;
        int level;
    };
    Random random(2);
    std::vector<Folder> folders{{root, 0}};
    fs::create_directory(root);
    while (folders.size() < kFolders) {
        std::size_t parent;
        if (folders.size() <= static_cast<std::size_t>(kDeepest)) {
            parent = folders.size() - 1;
        } else {
            do
                parent = random.Below(folders.size());
            while (folders[parent].level >= kDeepest);
        }
        Folder child{folders[parent].path / Numbered("Folder %03zu", folders.size()),
                     folders[parent].level + 1};
        fs::create_directory(child.path);
        folders.push_back(child);
    }
    std::vector<std::uint64_t> sizes = MixedSizes(kFolders * kFilesPerFolder, random);
    std::size_t n = 0;
    for (const Folder& folder : folders)
        for (std::size_t f = 0; f < kFilesPerFolder; ++f, ++n)
            WriteFile(folder.path / Numbered("file%05zu.dat", n), sizes[n], 2'000'000 + n);
}

// `count` folders side by side, named by `nameFormat`, one small file in each; `seed` makes
// the sizes and contents of each set its own.
void MakeSideBySide(const fs::path& root, std::size_t count, const char* nameFormat,
                    std::uint64_t seed) {
    Random random(seed);
    fs::create_directory(root);
    for (std::size_t i = 0; i < count; ++i) {
        fs::path dir = root / Numbered(nameFormat, i);
        fs::create_directory(dir);
        WriteFile(dir / "item.dat", random.Below(4 * KiB + 1), seed * 1'000'000 + i);
    }
}

// 5,000 folders side by side, one small file in each.
void MakeSubfolders(const fs::path& root) {
    MakeSideBySide(root, 5'000, "sub%04zu", 3);
}

// 2,000 files of the tree's mixed sizes in one folder.
void MakeSelection(const fs::path& dir) {
    Random random(4);
    fs::create_directory(dir);
    std::vector<std::uint64_t> sizes = MixedSizes(2'000, random);
    for (std::size_t i = 0; i < sizes.size(); ++i)
        WriteFile(dir / Numbered("sel%04zu.dat", i), sizes[i], 4'000'000 + i);
}

void MakeBig(const fs::path& dir) {
    fs::create_directory(dir);
    WriteFile(dir / "big.bin", GiB, 5'000'000);
}

// The folder of a million files: empty ones, which make no more of a listing than full ones do
// and are quick to make and to copy, named as the flat folder's are so that the sort has the
// same work to do for each name.
constexpr std::string_view kMillionStampName = ".tavix-bench-million";
constexpr std::string_view kMillionStampText = "tavix-bench million-file folder version 1\n";

void MakeMillion(const fs::path& dir) {
    constexpr std::array<const char*, 4> stems{"alpha", "Beta", "gamma", "DELTA"};
    constexpr std::array<const char*, 4> extensions{".txt", ".DAT", ".c", ".Jpeg"};
    constexpr std::size_t kCount = 1'000'000;
    fs::create_directory(dir);
    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        throw std::runtime_error("cannot open " + dir.string() + ": " + std::strerror(errno));
    for (std::size_t i = 0; i < kCount; ++i) {
        // 999,983 is a prime, so the numbers run through every value in a scattered order.
        std::string name = std::string(stems[i % 4]) + Numbered("_%07zu", (i * 999'983) % kCount) +
                           extensions[(i / 4) % 4];
        const int fd =
            ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 || ::close(fd) != 0) {
            const int err = errno;
            ::close(folder);
            throw std::runtime_error("cannot create " + (dir / name).string() + ": " +
                                     std::strerror(err));
        }
    }
    ::close(folder);
}

// A chain of 200 folders, each below the one before and holding one small file: as deep as the
// walk goes, so that a cost that grows with depth shows against coreutils.
void MakeChain(const fs::path& root) {
    Random random(6);
    fs::create_directory(root);
    fs::path dir = root;
    for (std::size_t level = 1; level <= 200; ++level) {
        dir /= Numbered("level%03zu", level);
        fs::create_directory(dir);
        WriteFile(dir / "item.dat", random.Below(4 * KiB + 1), 6'000'000 + level);
    }
}

// 50,000 folders side by side, one small file in each.
void MakeWide(const fs::path& root) {
    MakeSideBySide(root, 50'000, "sub%05zu", 7);
}

// Makes each part under root unless the stamp says this version of all of them is there; the
// stamp comes last, so a set without it is incomplete and is made again.
void MakeStamped(const fs::path& root, std::string_view stampName, std::string_view stampText,
                 const std::vector<std::pair<std::string_view, void (*)(const fs::path&)>>& parts) {
    const fs::path stamp = root / stampName;
    {
        std::ifstream in(stamp);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text == stampText)
            return;
    }
    fs::create_directories(root);
    fs::remove(stamp);
    for (const auto& [name, make] : parts) {
        fs::remove_all(root / name);
        make(root / name);
    }
    std::ofstream out(stamp);
    out << stampText;
    if (!out.flush())
        throw std::runtime_error("cannot write " + stamp.string());
}

} // namespace

void Generate(const std::string& root) {
    MakeStamped(root, kStampName, kStampText,
                {
                    {kFlatFolder, MakeFlat},
                    {kTreeFolder, MakeTree},
                    {kSubfoldersFolder, MakeSubfolders},
                    {kSelectionFolder, MakeSelection},
                    {kBigFolder, MakeBig},
                });
}

void GenerateShapes(const std::string& root) {
    MakeStamped(root, ".tavix-bench-shapes", "tavix-bench shapes version 1\n",
                {{kChainFolder, MakeChain}, {kWideFolder, MakeWide}});
}

void GenerateMillion(const std::string& root) {
    MakeStamped(root, kMillionStampName, kMillionStampText, {{kMillionFolder, MakeMillion}});
}

} // namespace tavix::bench
