#pragma once
// The folder-tree routines: size, copy, move and delete a whole folder tree. Each walks the tree
// with the one walker of the process, through the hidden directory list, file list and scratch
// list box that the caller owns and passes in. They catch nothing: the first failing operation
// ends the routine and reaches the caller, and what was done before stays done.
//
// The copy, move and delete report to the service's progress (FileSystem::Progress) each file as
// its turn begins and as it is done. Every routine stops when the user asks it to, at the next
// safe point: before each folder of its walk, before each file, and inside the copy of a file.
// The stop reaches the caller as Error(Stopped), as a failure would, with what was done before it
// done.

#include "controls/dir_list.h"
#include "controls/file_list.h"
#include "controls/list_box.h"
#include "services/dialogs.h"
#include "services/file_system.h"

#include <string>

namespace tavix {

// The total size of the tree's listed files, in megabytes of 1,048,576 bytes, unrounded.
double FolderSizeMB(FileSystem& fs, const std::string& path, DirList& dirs, FileList& files);

// Copies the tree's listed files into the existing folder targetRoot, creating its subfolders.
void CopyTree(FileSystem& fs, const std::string& sourceRoot, const std::string& targetRoot,
              DirList& dirs, FileList& files);

// Moves the tree's listed files into the existing folder targetRoot, creating its subfolders,
// then, once every move is finished (FileSystem::FinishMoves), removes the source folders
// bottom-up (a drive root stays).
void MoveTree(FileSystem& fs, const std::string& sourceRoot, const std::string& targetRoot,
              DirList& dirs, FileList& files, ListBox& scratch);

// Deletes the tree's listed files and removes its folders bottom-up (a drive root stays). The
// Windows directory itself is refused with a message of its own (the pointer set back to the
// default first), which is no error.
void DeleteTree(FileSystem& fs, Dialogs& dialogs, const std::string& path, DirList& dirs,
                FileList& files, ListBox& scratch);

// The Windows directory's path with a "\" at the end ("c:\WINDOWS\").
std::string GetWindowsDir(FileSystem& fs);

} // namespace tavix
