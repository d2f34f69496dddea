#pragma once
// What the window tests do and read on the program's windows, as a user would.

#include "runtime/qt/file_list_view.h"

#include <QAction>
#include <QMenuBar>

#include <string>
#include <vector>

namespace tavix::test {

// Clicks the row that shows `name` with the mouse, on the list's viewport as a user would.
void ClickRow(FileListView& view, const std::string& name);

// The names the list's rows show, top to bottom.
std::vector<std::string> ShownRows(const FileListView& view);

// The menu item reached through the menu bar by the captions along its way.
QAction* MenuAction(QMenuBar& bar, const std::vector<QString>& captions);

} // namespace tavix::test
