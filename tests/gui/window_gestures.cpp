/*
 * Finds list rows and menu items by their exact text, so tests need no row numbers or action
 * pointers.
 */
#include "window_gestures.h"

#include <QMenu>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace tavix::test {

void ClickRow(FileListView& view, const std::string& name) {
    const QModelIndexList rows = view.Items().match(
        view.Items().index(0), Qt::DisplayRole, QString::fromStdString(name), 1, Qt::MatchExactly);
    // A failure here returns from this function only; the calling test goes on without the click.
    ASSERT_EQ(rows.size(), 1) << "no row shows " << name;
    // A row scrolled out of view has its centre outside the viewport, where the click would miss
    // it.
    view.scrollTo(rows[0]);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(rows[0]).center());
}

std::vector<std::string> ShownRows(const FileListView& view) {
    std::vector<std::string> rows;
    for (int row = 0; row < view.Items().rowCount(); ++row)
        rows.push_back(view.Items().index(row).data().toString().toStdString());
    return rows;
}

// Null when a caption is not found or none is given; captions must include any "&" that text()
// holds.
QAction* MenuAction(QMenuBar& bar, const std::vector<QString>& captions) {
    QList<QAction*> actions = bar.actions();
    QAction* found = nullptr;
    for (const QString& caption : captions) {
        auto it = std::find_if(actions.begin(), actions.end(),
                               [&caption](QAction* action) { return action->text() == caption; });
        if (it == actions.end())
            return nullptr;
        found = *it;
        if (QMenu* menu = found->menu())
            actions = menu->actions();
    }
    return found;
}

} // namespace tavix::test
