#pragma once
// The benchmark data, made the same way on every machine: the same names, the same sizes and
// the same bytes for the same generator version, so that runs on different days compare.

#include <string>
#include <string_view>

namespace tavix::bench {

// The folders `Generate` makes below its root.
inline constexpr std::string_view kFlatFolder = "flat";           // 100,000 small files
inline constexpr std::string_view kTreeFolder = "tree";           // 10,000 files in 1,000 folders
inline constexpr std::string_view kSubfoldersFolder = "sub5000";  // 5,000 folders, one file each
inline constexpr std::string_view kSelectionFolder = "files2000"; // 2,000 files to select and copy
inline constexpr std::string_view kBigFolder = "big";             // one file of 1 GiB
inline constexpr std::string_view kMillionFolder = "flat1m";      // 1,000,000 empty files
// Made by GenerateShapes, apart from the set above so that a set made before them stays.
inline constexpr std::string_view kChainFolder = "chain200"; // a chain of 200 folders
inline constexpr std::string_view kWideFolder = "sub50000";  // 50,000 folders, one file each

// Makes every data folder under root unless a complete set of this version is already there.
// A half-made set (an interrupted run) is removed and made again. Throws std::runtime_error.
void Generate(const std::string& root);
// Makes the folders of the depth and breadth rows under root, likewise once per version.
void GenerateShapes(const std::string& root);

// Makes the 1,000,000-file folder under root unless it is there already: bench/run.sh makes it
// on the run's own drive, which is quicker than a copy of it. It has a stamp of its own, so that
// it and the set above never make each other again. Throws std::runtime_error.
void GenerateMillion(const std::string& root);

} // namespace tavix::bench
