#pragma once
// The two status lines of each pane and the variables behind them. None of these shows a
// message: a failure (a file that vanished before its length was read) passes to the caller,
// and the line keeps its previous text.

#include "app/pane.h"
#include "services/file_system.h"

#include <string>
#include <string_view>

namespace tavix {

inline constexpr std::string_view kSourceMbPicture = " ###.#";
inline constexpr std::string_view kDestinationMbPicture = "###.#";

// Free megabytes of the file system that holds a folder, rounded to two decimals; 0 when the
// query fails.
double DiskFreeMB(FileSystem& fs, const std::string& folder);

// Rewrites the free-space line and stores the figure into the pane's variable.
void ShowFreeSpace(Pane& pane, FileSystem& fs);
// Rewrites the selection line for a list with no selection: all files and their total size.
void ShowSelection(Pane& pane, FileSystem& fs);
// The Click of a pane's file list: the selected files' count and size; sets smem / dmem.
void ShowClickedSelection(Pane& pane, FileSystem& fs);

} // namespace tavix
