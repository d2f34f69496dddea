// Two commands done in the main window as a user does them: rows clicked with the mouse, a
// button or a menu item pressed, and the real message and input boxes answered by pressing
// their buttons. The files on disk and the rows the lists show are checked afterwards.

#include "gui_fixture.h"
#include "runtime/qt/file_list_view.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace tavix::test {
namespace {

// How often a box is looked for while the gesture that opens it runs.
constexpr int kPollMs = 10;
// How long the remaining expected boxes are waited for once the gesture has returned.
constexpr int kWaitMs = 5000;

// Answers the program's modal boxes in the order a test expects them. A box runs its own event
// loop inside the gesture that opened it, so it is looked for by polling. A box that nobody
// expects, or one still open after its answer, is reported and closed: a test never waits on a
// box for ever.
class BoxAnswerer : public QObject {
public:
    using Answer = std::function<void(QWidget& box)>;

    BoxAnswerer() {
        poll_.setInterval(kPollMs);
        connect(&poll_, &QTimer::timeout, this, &BoxAnswerer::Poll);
        poll_.start();
    }

    void Expect(std::string what, Answer answer) {
        expected_.push_back({std::move(what), std::move(answer)});
    }

    // Called after the gesture: every expected box must have been shown and answered.
    void CheckAllAnswered() {
        if (QTest::qWaitFor([this] { return expected_.empty(); }, kWaitMs))
            return;
        for (const Expected& missing : expected_)
            ADD_FAILURE() << "This box never appeared: " << missing.what;
        expected_.clear();
    }

private:
    struct Expected {
        std::string what;
        Answer answer;
    };

    static QWidget* OpenBox() {
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(widget) && widget->isVisible() && widget->isModal())
                return widget;
        return nullptr;
    }

    static std::string Describe(const QWidget& box) {
        QString text = box.windowTitle();
        if (const auto* message = qobject_cast<const QMessageBox*>(&box))
            text += ": " + message->text();
        else if (const auto* input = qobject_cast<const QInputDialog*>(&box))
            text += ": " + input->labelText();
        return text.toStdString();
    }

    void Poll() {
        QWidget* box = OpenBox();
        if (!box)
            return;
        if (expected_.empty()) {
            ADD_FAILURE() << "A box nobody expected appeared: " << Describe(*box);
        } else {
            const Expected next = std::move(expected_.front());
            expected_.pop_front();
            next.answer(*box);
            if (!box->isVisible())
                return;
            ADD_FAILURE() << "This box stayed open after its answer: " << next.what;
        }
        if (auto* dialog = qobject_cast<QDialog*>(box))
            dialog->reject();
        else
            box->close();
    }

    QTimer poll_;
    std::deque<Expected> expected_;
};

struct MessageBoxSeen {
    std::string text;
    std::string title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
};

// Checks a message box, then clicks one of its buttons.
BoxAnswerer::Answer ClickOnMessageBox(MessageBoxSeen seen, QMessageBox::StandardButton click) {
    return [seen, click](QWidget& widget) {
        auto* box = qobject_cast<QMessageBox*>(&widget);
        ASSERT_NE(box, nullptr) << "not a message box: " << widget.windowTitle().toStdString();
        EXPECT_EQ(box->text().toStdString(), seen.text);
        EXPECT_EQ(box->windowTitle().toStdString(), seen.title);
        EXPECT_EQ(box->icon(), seen.icon);
        EXPECT_EQ(box->standardButtons(), seen.buttons);
        EXPECT_EQ(box->defaultButton(), box->button(seen.defaultButton));
        QAbstractButton* button = box->button(click);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    };
}

struct InputBoxSeen {
    std::string prompt;
    std::string title;
    std::string shownText;
};

// Checks an input box, then clicks OK on it, keeping the text it shows.
BoxAnswerer::Answer ClickOkOnInputBox(InputBoxSeen seen) {
    return [seen](QWidget& widget) {
        auto* box = qobject_cast<QInputDialog*>(&widget);
        ASSERT_NE(box, nullptr) << "not an input box: " << widget.windowTitle().toStdString();
        EXPECT_EQ(box->labelText().toStdString(), seen.prompt);
        EXPECT_EQ(box->windowTitle().toStdString(), seen.title);
        EXPECT_EQ(box->textValue().toStdString(), seen.shownText);
        auto* buttons = box->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    };
}

// Clicks the row that shows `name` with the mouse, on the list's viewport as a user would.
void ClickRow(FileListView& view, const std::string& name) {
    const QModelIndexList rows = view.Items().match(
        view.Items().index(0), Qt::DisplayRole, QString::fromStdString(name), 1, Qt::MatchExactly);
    ASSERT_EQ(rows.size(), 1) << "no row shows " << name;
    view.scrollTo(rows[0]);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(rows[0]).center());
}

std::vector<std::string> ShownRows(const FileListView& view) {
    std::vector<std::string> rows;
    for (int row = 0; row < view.Items().rowCount(); ++row)
        rows.push_back(view.Items().index(row).data().toString().toStdString());
    return rows;
}

// The menu item reached through the menu bar by the captions along its way.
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

std::string Contents(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names in a host folder, in byte order.
std::vector<std::string> NamesIn(const std::string& hostFolder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(hostFolder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(CommandsInWindow, CopyAsksBeforeReplacingAndCopiesEveryClickedFile) {
    const std::vector<std::string> names = {"a.txt", "b.txt", "c.txt"};
    std::string from;
    std::string to;
    GuiProgram gui([&](const headless::Sandbox& sandbox) {
        sandbox.MakeDir("c:\\from");
        sandbox.MakeDir("c:\\to");
        sandbox.MakeFile("c:\\from\\a.txt", 1000);
        sandbox.MakeFile("c:\\from\\b.txt", 2000);
        sandbox.MakeFile("c:\\from\\c.txt", 3000);
        sandbox.MakeFile("c:\\to\\b.txt", 500);
        from = sandbox.HostPath("c:\\from");
        to = sandbox.HostPath("c:\\to");
    });
    BoxAnswerer boxes;
    Start& start = gui.Main();
    start.Dir1.SetPath("c:\\from");
    start.Dir2.SetPath("c:\\to");
    std::map<std::string, std::string> sourceContents;
    for (const std::string& name : names)
        sourceContents[name] = Contents(from + "/" + name);
    ASSERT_NE(Contents(to + "/b.txt"), sourceContents["b.txt"]);

    auto& file1 = gui.ViewOf<FileListView>(start.File1);
    for (const std::string& name : names)
        ClickRow(file1, name);
    ASSERT_EQ(start.File1.SelectedCount(), 3);

    boxes.Expect("the replace question for b.txt",
                 ClickOnMessageBox({"File already exists. Replace?", "b.txt", QMessageBox::Warning,
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::No},
                                   QMessageBox::Yes));
    QTest::mouseClick(&gui.ViewOf<QPushButton>(start.Command2), Qt::LeftButton);
    boxes.CheckAllAnswered();

    EXPECT_EQ(NamesIn(to), names);
    for (const std::string& name : names) {
        EXPECT_TRUE(Contents(to + "/" + name) == sourceContents[name]) << name << " in to";
        EXPECT_TRUE(Contents(from + "/" + name) == sourceContents[name]) << name << " in from";
    }
    EXPECT_EQ(ShownRows(gui.ViewOf<FileListView>(start.File2)), names);
}

TEST(CommandsInWindow, SeriesRenameWithTheDefaultAnswersNumbersTheClickedFiles) {
    std::string photos;
    GuiProgram gui([&](const headless::Sandbox& sandbox) {
        sandbox.MakeDir("c:\\photos");
        sandbox.MakeFile("c:\\photos\\a.txt", 100);
        sandbox.MakeFile("c:\\photos\\b.doc", 200);
        sandbox.MakeFile("c:\\photos\\bb.txt", 300);
        sandbox.MakeFile("c:\\photos\\c", 400);
        photos = sandbox.HostPath("c:\\photos");
    });
    BoxAnswerer boxes;
    Start& start = gui.Main();
    start.Dir1.SetPath("c:\\photos");
    std::map<std::string, std::string> before;
    for (const std::string& name : NamesIn(photos))
        before[name] = Contents(photos + "/" + name);

    // bb.txt, listed between the clicked files, is left unselected.
    auto& file1 = gui.ViewOf<FileListView>(start.File1);
    ASSERT_EQ(ShownRows(file1), std::vector<std::string>({"a.txt", "b.doc", "bb.txt", "c"}));
    for (const char* name : {"a.txt", "b.doc", "c"})
        ClickRow(file1, name);
    ASSERT_EQ(start.File1.SelectedCount(), 3);

    boxes.Expect("the root-name question",
                 ClickOkOnInputBox({"Enter the root name.  Do not include extension.  See notes "
                                    "menu before proceeding.",
                                    "Series", "Series"}));
    boxes.Expect("the starting-number question",
                 ClickOkOnInputBox({"Enter the starting number", "Series", "1"}));
    QAction* series = MenuAction(*gui.Window().menuBar(), {"&Source", "Rename", "Series"});
    ASSERT_NE(series, nullptr);
    series->trigger();
    boxes.CheckAllAnswered();

    EXPECT_EQ(NamesIn(photos),
              std::vector<std::string>({"Series1.txt", "Series2.doc", "Series3", "bb.txt"}));
    const std::vector<std::pair<std::string, std::string>> renamed = {
        {"a.txt", "Series1.txt"}, {"b.doc", "Series2.doc"}, {"c", "Series3"}, {"bb.txt", "bb.txt"}};
    for (const auto& [old, now] : renamed)
        EXPECT_TRUE(Contents(photos + "/" + now) == before[old])
            << now << " is not the old " << old;
    EXPECT_EQ(ShownRows(file1),
              std::vector<std::string>({"bb.txt", "Series1.txt", "Series2.doc", "Series3"}));
}

} // namespace
} // namespace tavix::test
