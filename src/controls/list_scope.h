#pragma once

namespace tavix {

// Which entries a directory list or file list shows besides plain folders and files.
//
// Pane lists are what the user browses: a link to a folder is a folder to open and a link to a
// file is a file. Tree lists are the hidden enumerators of the folder-tree routines, which never
// follow a link below the folder they were given: there a link is listed neither as a folder
// nor as a file, so it is left alone like a hidden or system file and keeps its folder from
// being removed.
enum class ListScope { Pane, Tree };

} // namespace tavix
