/*
 * Random user gestures are built in two stages: Choose weighs the windows now shown and draws one,
 * then that window's maker draws the kind of gesture and its details. The result is a description
 * and a closure, so a gesture can be named before it is played; the closure turns the values
 * already drawn into mouse, key and window events. DiskSwap is different in that it draws while it
 * is played. WhileBoxIsOpen acts at once and returns only a description, and KeepPanesInSandbox
 * leads panes that have left the sandbox back into it. They all work on the same life_, and the
 * random choices come from the one random_, so the order of draws is part of what a seed
 * reproduces.
 */
#include "gestures.h"

#include "services/error.h"
#include "text/text.h"
#include "typing.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <utility>
#include <vector>

namespace tavix::soak {

namespace {

// The name goes into the gesture's description, the other two fields into the key event. An entry
// that leaves out the modifiers is a bare key.
struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// The keys a user presses in a file list, Delete and Shift+Delete among them.
const std::vector<Key> kFileKeys = {
    {"Delete", Qt::Key_Delete},
    {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier},
    {"Enter", Qt::Key_Return},
    {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
    {"Up", Qt::Key_Up},
    {"Down", Qt::Key_Down},
    {"Shift+Up", Qt::Key_Up, Qt::ShiftModifier},
    {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier},
    {"Home", Qt::Key_Home},
    {"End", Qt::Key_End},
    {"PageUp", Qt::Key_PageUp},
    {"PageDown", Qt::Key_PageDown},
    {"Space", Qt::Key_Space},
    {"Escape", Qt::Key_Escape},
    {"Backspace", Qt::Key_Backspace},
    {"Left", Qt::Key_Left},
    {"F5", Qt::Key_F5},
    {"Ctrl+A", Qt::Key_A, Qt::ControlModifier},
};

// The keys a user presses in a directory list or a drive selector.
const std::vector<Key> kListKeys = {
    {"Up", Qt::Key_Up},         {"Down", Qt::Key_Down},
    {"Home", Qt::Key_Home},     {"End", Qt::Key_End},
    {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown},
    {"Enter", Qt::Key_Return},  {"Space", Qt::Key_Space},
    {"Escape", Qt::Key_Escape}, {"Backspace", Qt::Key_Backspace},
    {"Delete", Qt::Key_Delete},
};

// Patterns typed into a pane's pattern box, the odd ones among them.
const std::vector<std::string> kPatterns = {"*.txt",     "*.*",     "*",
                                            "a*",        "?.txt",   "",
                                            "[",         "*.",      "..",
                                            "\\",        "*.t?t",   "p*.jpg",
                                            "*.TXT",     "c:\\*.*", "*.txt;*.doc",
                                            "**",        "???",     std::string(200, '*'),
                                            "\xc3\xa9*", "/",       "."};

// The focus is moved first because a real key press reaches only the widget that has it, while
// QTest delivers the event straight to the widget it is given.
void Press(QWidget& widget, const Key& key) {
    widget.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&widget, key.key, key.modifiers);
}

// A view without a model counts as empty, so a count above zero also tells PointOfRow that the
// model may be used.
int RowCount(QAbstractItemView& view) {
    return view.model() != nullptr ? view.model()->rowCount() : 0;
}

// Where a row of a list is, scrolled into sight first when the user may scroll to it; a row past
// the last is the empty space just below the rows. The point depends on the rows alone, not on
// the list's height, which follows the window's size as the window manager settles it.
QPoint PointOfRow(QAbstractItemView& view, int row, bool scroll = true) {
    const int rows = RowCount(view);
    // An empty list has no row to measure, so a fixed point near the viewport's top left corner is
    // used.
    if (rows == 0)
        return {4, 4};
    // The row is clamped for the lookup. In a list of 5 rows, row 5 measures row 4, and the point
    // returned lies 3 pixels under that row's bottom edge.
    const QModelIndex index = view.model()->index(std::min(row, rows - 1), 0);
    if (scroll)
        view.scrollTo(index);
    const QRect place = view.visualRect(index);
    return row < rows ? place.center() : QPoint(place.left() + 4, place.bottom() + 3);
}

// A click on a row of a list; a double click is a click, then the second press, which the
// widget gets as a double click, and its release.
void ClickRow(QAbstractItemView& view, int row, Qt::KeyboardModifiers modifiers, bool twice) {
    // Worked out once, so that both presses of a double click hit the same spot even if the first
    // click scrolls or refills the list.
    const QPoint at = PointOfRow(view, row);
    QPointer<QWidget> viewport(view.viewport());
    QTest::mouseClick(viewport, Qt::LeftButton, modifiers, at);
    // Handlers run inside mouseClick and may destroy the list before it returns, so the viewport
    // is checked again before each further event.
    if (!twice || viewport.isNull())
        return;
    QTest::mouseDClick(viewport, Qt::LeftButton, modifiers, at);
    if (!viewport.isNull())
        QTest::mouseRelease(viewport, Qt::LeftButton, modifiers, at);
}

// A row of the list, now and then one past its last.
int RandomRow(Random& random, QAbstractItemView& view) {
    // Both ends are included: a list of 5 rows gives 0 to 5. An empty list gives 0, which
    // PointOfRow turns into its fixed point.
    return random.Between(0, RowCount(view));
}

// Gives null when the window's widget for the control is not a View, so the class named by the
// caller has to match the real widget.
template <class View> View* ViewOf(FormWindow& window, const Control& control) {
    return dynamic_cast<View*>(window.ViewOf(control));
}

// The menu bar's items that can be chosen, each with the captions on its way.
void CollectItems(const QList<QAction*>& actions, const QString& way,
                  std::vector<std::pair<QString, QAction*>>& items) {
    // A disabled menu is skipped with everything under it. An enabled submenu is entered but not
    // listed itself, so the list holds only actions that can be triggered. Captions keep their &
    // marks and are joined with " > ".
    for (QAction* action : actions) {
        if (action->isSeparator() || !action->isEnabled())
            continue;
        const QString here = way.isEmpty() ? action->text() : way + " > " + action->text();
        if (QMenu* menu = action->menu())
            CollectItems(menu->actions(), here, items);
        else
            items.emplace_back(here, action);
    }
}

// Has to match the text CollectItems builds, & mark included. MenuCommand leaves the item out by
// this text and EndingTheProgram finds it by the same text; if the caption changed here or in the
// menu alone, Exit would become an ordinary menu command.
const QString kExitItem = "E&xit > Exit";

// The program puts a window's dragged size back after a quarter of a second. The drag lasts
// until then, so that the next gesture meets the same window in a fast run and a slow one.
constexpr int kDragSettleMs = 300;

// The wait runs the event loop, so handlers may close or destroy the window before it ends; the
// window is not touched afterwards.
void DragToSize(QWidget& window, int width, int height) {
    window.resize(width, height);
    QTest::qWait(kDragSettleMs);
}

std::string Std(const QString& text) {
    return text.toStdString();
}

// Meant for descriptions only: the pattern of 200 stars is shown as 40 stars and three dots, but
// typed in full.
std::string Quoted(const std::string& text) {
    return "\"" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "\"";
}

} // namespace

// Each call is a new draw, so a maker calls it once and keeps the reference; a second call could
// give the other pane.
Pane& GesturePlayer::RandomPane() {
    Start& start = life_.program->Main();
    return random_.Percent(50) ? start.Source() : start.Destination();
}

// The weights are relative to what is shown. With the main window alone they add up to 103, so
// ending the program has 1 chance in 103; with Disk Copy open as well the total is 117. The chosen
// maker runs here, but its gesture is not played here.
Gesture GesturePlayer::Choose() {
    Program& program = *life_.program;
    FormWindow* main = life_.ShownWindow(program.Main());
    struct Choice {
        int weight;
        FormWindow* window; // the window the gesture is made on, nullptr for none
        // Called only for the entry that wins, so the others use up no random draws.
        std::function<Gesture()> make;
    };
    std::vector<Choice> choices;
    if (main != nullptr) {
        choices.push_back({100, main, [this] { return OnMainWindow(); }});
        choices.push_back({1, main, [this, main] { return EndingTheProgram(*main); }});
        // It belongs to no window, so it is returned below without the step that brings a window
        // to the front.
        choices.push_back({2, nullptr, [this] { return DiskSwap(); }});
    }
    if (FormWindow* about = life_.ShownWindow(program.About()))
        choices.push_back({4, about, [this, about] { return OnAbout(*about); }});
    if (FormWindow* notes = life_.ShownWindow(program.Notes()))
        choices.push_back({4, notes, [this, notes] { return OnNotes(*notes); }});
    if (FormWindow* copy = life_.ShownWindow(program.DiskCopy()))
        choices.push_back({14, copy, [this, copy] { return OnDiskCopy(*copy); }});
    // With no entry the total would be 0 and the draw below would have no valid range, so a
    // gesture that does nothing is returned.
    if (choices.empty())
        return {"nothing is shown", [] {}};
    int total = 0;
    for (const Choice& choice : choices)
        total += choice.weight;
    // The loop takes each weight off the draw until the rest falls inside one. With weights 100, 1
    // and 2, a draw of 101 becomes 1, then 0, and picks the third entry.
    int at = random_.Between(0, total - 1);
    const Choice* chosen = &choices.back();
    for (const Choice& choice : choices) {
        if (at < choice.weight) {
            chosen = &choice;
            break;
        }
        at -= choice.weight;
    }
    Gesture gesture = chosen->make();
    if (chosen->window == nullptr)
        return gesture;
    // The user works in the window in front: clicking into another brings it to the front, and
    // the keys then go there. The window manager does that at once.
    QPointer<FormWindow> window(chosen->window);
    // The active window is looked at when the gesture is played, as it can change after the
    // choice. The window is held weakly for the same reason: it may be gone by then, and the
    // activation is then skipped.
    return {gesture.what, [window, play = std::move(gesture.play)] {
                if (!window.isNull() && QApplication::activeWindow() != window.data())
                    QApplication::setActiveWindow(window.data());
                play();
            }};
}

Gesture GesturePlayer::OnMainWindow() {
    // Choose offers this gesture only while the main window is shown, so the pointer is not null
    // here.
    FormWindow& window = *life_.ShownWindow(life_.program->Main());
    using Maker = Gesture (GesturePlayer::*)(FormWindow&);
    // The weights add up to 96, so a file row gesture has 20 chances in 96 and a window change 3.
    // Adding an entry lowers the share of all the others.
    static const std::vector<std::pair<int, Maker>> kinds = {
        {20, &GesturePlayer::FileRowGesture}, {10, &GesturePlayer::FileKey},
        {14, &GesturePlayer::DirRowGesture},  {4, &GesturePlayer::DirKey},
        {5, &GesturePlayer::DriveChange},     {6, &GesturePlayer::PatternEdit},
        {14, &GesturePlayer::ButtonClick},    {16, &GesturePlayer::MenuCommand},
        {4, &GesturePlayer::Shortcut},        {3, &GesturePlayer::WindowChange},
    };
    int total = 0;
    for (const auto& kind : kinds)
        total += kind.first;
    int at = random_.Between(0, total - 1);
    for (const auto& [weight, make] : kinds) {
        if (at < weight)
            return (this->*make)(window);
        at -= weight;
    }
    // A draw below the total always falls inside one of the weights, so this return only completes
    // the function.
    return FileRowGesture(window);
}

Gesture GesturePlayer::FileRowGesture(FormWindow& window) {
    Pane& pane = RandomPane();
    auto* view = ViewOf<QListView>(window, pane.files);
    // Drawn for the list as it is now. If the list has shrunk by the time of the click, PointOfRow
    // gives the space under its last row instead.
    const int row = RandomRow(random_, *view);
    const std::string side = pane.side == Side::Source ? "File1" : "File2";
    // Draws 0 to 5 click, 6 and 7 double-click, 8 and 9 drag.
    const std::size_t way = random_.Below(10);
    if (way < 6) {
        // The plain click is entered twice, so it gets half of the clicks, and Shift and Ctrl a
        // quarter each.
        static const std::vector<std::pair<const char*, Qt::KeyboardModifiers>> modifiers = {
            {"", Qt::NoModifier},
            {"", Qt::NoModifier},
            {"shift-", Qt::ShiftModifier},
            {"ctrl-", Qt::ControlModifier}};
        const auto& [name, mods] = random_.Pick(modifiers);
        // The capture mods = mods copies the value out of the structured binding, so the closure
        // holds its own modifiers.
        return {std::string(name) + "click " + side + " row " + std::to_string(row),
                [view, row, mods = mods] { ClickRow(*view, row, mods, false); }};
    }
    if (way < 8)
        return {"double-click " + side + " row " + std::to_string(row),
                [view, row] { ClickRow(*view, row, Qt::NoModifier, true); }};
    // The target may be the starting row, or one past the last, which means a release on the empty
    // space under the rows.
    const int to = RandomRow(random_, *view);
    return {"drag " + side + " from row " + std::to_string(row) + " to " + std::to_string(to),
            [view, row, to] {
                // The starting row may be scrolled into sight, as the button is not down yet. The
                // target is measured only after the press, because this scrolling moves the rows.
                QTest::mousePress(view->viewport(), Qt::LeftButton, {}, PointOfRow(*view, row));
                // The list does not scroll under a held button: the target is where it is now.
                const QPoint target = PointOfRow(*view, to, false);
                QTest::mouseMove(view->viewport(), target);
                QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, target);
            }};
}

Gesture GesturePlayer::FileKey(FormWindow& window) {
    Pane& pane = RandomPane();
    auto* view = ViewOf<QListView>(window, pane.files);
    const std::string side = pane.side == Side::Source ? "File1" : "File2";
    // One key in five is a letter from a to z; the others come from the table of file list keys.
    if (random_.Percent(20)) {
        const char letter = static_cast<char>('a' + random_.Below(26));
        return {"type '" + std::string(1, letter) + "' in " + side, [view, letter] {
                    view->setFocus(Qt::OtherFocusReason);
                    QTest::keyClick(view, letter);
                }};
    }
    const Key key = random_.Pick(kFileKeys);
    return {"press " + std::string(key.name) + " in " + side, [view, key] { Press(*view, key); }};
}

Gesture GesturePlayer::DirRowGesture(FormWindow& window) {
    Pane& pane = RandomPane();
    auto* view = ViewOf<QListView>(window, pane.dir);
    const int row = RandomRow(random_, *view);
    const std::string side = pane.side == Side::Source ? "Dir1" : "Dir2";
    // Double clicks have the larger share here, 65 in 100, where the file list's rows get 2 in 10.
    if (random_.Percent(35))
        return {"click " + side + " row " + std::to_string(row),
                [view, row] { ClickRow(*view, row, Qt::NoModifier, false); }};
    return {"double-click " + side + " row " + std::to_string(row),
            [view, row] { ClickRow(*view, row, Qt::NoModifier, true); }};
}

Gesture GesturePlayer::DirKey(FormWindow& window) {
    Pane& pane = RandomPane();
    auto* view = ViewOf<QListView>(window, pane.dir);
    const std::string side = pane.side == Side::Source ? "Dir1" : "Dir2";
    // Works like FileKey, but with 15 letters in 100 and the table of list keys, which has no
    // modifier combinations.
    if (random_.Percent(15)) {
        const char letter = static_cast<char>('a' + random_.Below(26));
        return {"type '" + std::string(1, letter) + "' in " + side, [view, letter] {
                    view->setFocus(Qt::OtherFocusReason);
                    QTest::keyClick(view, letter);
                }};
    }
    const Key key = random_.Pick(kListKeys);
    return {"press " + std::string(key.name) + " in " + side, [view, key] { Press(*view, key); }};
}

Gesture GesturePlayer::DriveChange(FormWindow& window) {
    Pane& pane = RandomPane();
    auto* combo = ViewOf<QComboBox>(window, pane.drive);
    const std::string side = pane.side == Side::Source ? "Drive1" : "Drive2";
    if (random_.Percent(50)) {
        // The max keeps the upper end at 0 for an empty selector. Entry 0 then fails the row check
        // when played, and the list is only opened and closed.
        const int entry = random_.Between(0, std::max(0, combo->count() - 1));
        return {"choose entry " + std::to_string(entry) + " in the open list of " + side,
                [combo, entry] {
                    combo->showPopup();
                    QAbstractItemView* list = combo->view();
                    // The rows are counted again because the entries may have changed between the
                    // draw and the opening of the list.
                    if (entry < list->model()->rowCount()) {
                        const QModelIndex index = list->model()->index(entry, 0);
                        // The click needs a point inside the viewport, and a long list may have
                        // the entry scrolled out of sight.
                        list->scrollTo(index);
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                          list->visualRect(index).center());
                    }
                    // Closes the list when no entry was clicked or the click left it open. A popup
                    // that stayed open would take the mouse and keys of the next gesture.
                    combo->hidePopup();
                }};
    }
    // This is a share of the half that is left: about 15 in 100 drive gestures type a letter and
    // 35 press a key.
    if (random_.Percent(30)) {
        const char letter = "cdez"[random_.Below(4)];
        return {"type '" + std::string(1, letter) + "' in " + side, [combo, letter] {
                    combo->setFocus(Qt::OtherFocusReason);
                    // Letters typed in quick succession search together; the user pauses
                    // before this one, which the soak, faster than any typist, makes explicit
                    // so that a seed replays the same.
                    combo->view()->keyboardSearch(QString());
                    QTest::keyClick(combo, letter);
                }};
    }
    const Key key = random_.Pick(kListKeys);
    return {"press " + std::string(key.name) + " in " + side, [combo, key] { Press(*combo, key); }};
}

Gesture GesturePlayer::PatternEdit(FormWindow& window) {
    Pane& pane = RandomPane();
    auto* edit = ViewOf<QLineEdit>(window, pane.pattern);
    const std::string side = pane.side == Side::Source ? "Text1" : "Text2";
    if (random_.Percent(25))
        return {"press Backspace in " + side, [edit] {
                    edit->setFocus(Qt::OtherFocusReason);
                    // Moves the cursor to the end and drops any selection, so Backspace takes off
                    // just the last character: "*.txt" becomes "*.tx".
                    edit->end(false);
                    QTest::keyClick(edit, Qt::Key_Backspace);
                }};
    const std::string pattern = random_.Pick(kPatterns);
    return {"type the pattern " + Quoted(pattern) + " over " + side, [edit, pattern] {
                edit->setFocus(Qt::OtherFocusReason);
                // Selecting everything first makes the typed text replace the old pattern instead
                // of being added to it.
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                // With nothing to type, the old pattern would stay, so the empty one is entered by
                // deleting the selection.
                if (pattern.empty())
                    QTest::keyClick(edit, Qt::Key_Delete);
                else
                    Type(*edit,
                         QString::fromUtf8(pattern.data(), static_cast<int>(pattern.size())));
            }};
}

Gesture GesturePlayer::ButtonClick(FormWindow& window) {
    Start& start = life_.program->Main();
    // Command3, the Exit button, is left out on purpose: EndingTheProgram clicks it, at a much
    // lower weight. A new button that ends the program belongs there too.
    const std::vector<Button*> buttons = {&start.Command1, &start.Command2, &start.Command4,
                                          &start.Command5, &start.Command6, &start.Command7,
                                          &start.Command8, &start.Command9};
    Button* button = random_.Pick(buttons);
    auto* view = ViewOf<QPushButton>(window, *button);
    // A button can be worked by mouse or by keyboard; Space presses the one that has the focus, so
    // the focus is set before the key.
    if (random_.Percent(15))
        return {"press Space on the button " + button->Name() + " (" + button->Caption() + ")",
                [view] {
                    view->setFocus(Qt::OtherFocusReason);
                    QTest::keyClick(view, Qt::Key_Space);
                }};
    return {"click the button " + button->Name() + " (" + button->Caption() + ")",
            [view] { QTest::mouseClick(view, Qt::LeftButton); }};
}

Gesture GesturePlayer::MenuCommand(FormWindow& window) {
    std::vector<std::pair<QString, QAction*>> items;
    CollectItems(window.menuBar()->actions(), {}, items);
    // Leaves Exit to EndingTheProgram, so that a run is not cut short by ordinary menu commands.
    std::erase_if(items, [](const auto& item) { return item.first == kExitItem; });
    const auto& [way, action] = random_.Pick(items);
    // The vector ends with this call, while the action belongs to the window's menus and may be
    // deleted before the gesture is played, so the closure keeps only a weak pointer.
    QPointer<QAction> target(action);
    return {"menu " + Std(way), [target] {
                if (!target.isNull())
                    target->trigger();
            }};
}

Gesture GesturePlayer::Shortcut(FormWindow& window) {
    static const std::vector<Key> keys = {{"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
                                          {"Ctrl+M", Qt::Key_M, Qt::ControlModifier},
                                          {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
                                          {"Tab", Qt::Key_Tab},
                                          {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier},
                                          {"Enter", Qt::Key_Return},
                                          {"Alt+S", Qt::Key_S, Qt::AltModifier},
                                          {"Escape", Qt::Key_Escape}};
    const Key key = random_.Pick(keys);
    QPointer<FormWindow> target(&window);
    return {"press " + std::string(key.name) + " in the main window", [target, key] {
                if (target.isNull())
                    return;
                // This is the child that holds the window's focus, or null if none does; the key
                // then goes to the window itself. It is looked up at play time because bringing
                // the window to the front can change it.
                QWidget* focus = target->focusWidget();
                QTest::keyClick(focus != nullptr ? focus : target.data(), key.key, key.modifiers);
                // Alt+S opens the Source menu; the next key closes it again.
                if (QWidget* popup = QApplication::activePopupWidget())
                    QTest::keyClick(popup, Qt::Key_Escape);
            }};
}

Gesture GesturePlayer::WindowChange(FormWindow& window) {
    QPointer<FormWindow> target(&window);
    // Minimise, maximise and restore have two chances in seven each, a resize has one.
    switch (random_.Below(7)) {
    case 0:
    case 1:
        return {"minimise the main window", [target] {
                    if (!target.isNull())
                        target->showMinimized();
                }};
    case 2:
    case 3:
        return {"maximise the main window", [target] {
                    if (!target.isNull())
                        target->showMaximized();
                }};
    case 4:
    case 5:
        return {"restore the main window", [target] {
                    if (!target.isNull())
                        target->showNormal();
                }};
    default: {
        // The range goes down to 1 pixel. A window does not shrink below its minimum size, so the
        // description names the size asked for, which may differ from the size reached.
        const int width = random_.Between(1, 1400);
        const int height = random_.Between(1, 1000);
        return {"resize the main window to " + std::to_string(width) + "x" + std::to_string(height),
                [target, width, height] {
                    if (!target.isNull())
                        DragToSize(*target, width, height);
                }};
    }
    }
}

// Four equally likely ways to leave: the Exit button, the Exit menu item, Ctrl+Q and closing the
// window. Choose gives them together a weight of 1, so a new way added here does not make endings
// more frequent.
Gesture GesturePlayer::EndingTheProgram(FormWindow& window) {
    QPointer<FormWindow> target(&window);
    Start& start = life_.program->Main();
    switch (random_.Below(4)) {
    case 0: {
        auto* view = ViewOf<QPushButton>(window, start.Command3);
        return {"click the button Command3 (Exit)",
                [view] { QTest::mouseClick(view, Qt::LeftButton); }};
    }
    case 1: {
        std::vector<std::pair<QString, QAction*>> items;
        CollectItems(window.menuBar()->actions(), {}, items);
        // CollectItems lists enabled items only, so a disabled Exit is not found either, and the
        // gesture after the loop then does nothing and says so.
        for (const auto& [way, action] : items) {
            if (way != kExitItem)
                continue;
            QPointer<QAction> exit(action);
            return {"menu " + Std(way), [exit] {
                        if (!exit.isNull())
                            exit->trigger();
                    }};
        }
        return {"no Exit menu item", [] {}};
    }
    case 2:
        return {"press Ctrl+Q in the main window", [target] {
                    if (target.isNull())
                        return;
                    QWidget* focus = target->focusWidget();
                    QTest::keyClick(focus != nullptr ? focus : target.data(), Qt::Key_Q,
                                    Qt::ControlModifier);
                }};
    default:
        return {"close the main window", [target] {
                    if (!target.isNull())
                        target->close();
                }};
    }
}

Gesture GesturePlayer::OnAbout(FormWindow& window) {
    QPointer<FormWindow> target(&window);
    auto* ok = ViewOf<QPushButton>(window, life_.program->About().Command1);
    switch (random_.Below(3)) {
    case 0:
        return {"click OK in About", [ok] { QTest::mouseClick(ok, Qt::LeftButton); }};
    case 1:
        return {"press Enter in About", [target] {
                    if (target.isNull())
                        return;
                    // Enter goes to whichever widget has the focus at play time, which need not be
                    // the OK button.
                    QWidget* focus = target->focusWidget();
                    QTest::keyClick(focus != nullptr ? focus : target.data(), Qt::Key_Return);
                }};
    default:
        return {"close About", [target] {
                    if (!target.isNull())
                        target->close();
                }};
    }
}

Gesture GesturePlayer::OnNotes(FormWindow& window) {
    QPointer<FormWindow> target(&window);
    Form2& notes = life_.program->Notes();
    auto* exit = ViewOf<QPushButton>(window, notes.Command1);
    // If the widget is not a QPlainTextEdit this is null, and the two key gestures below then do
    // nothing when played.
    auto* text = ViewOf<QPlainTextEdit>(window, notes.Text1);
    switch (random_.Below(4)) {
    case 0:
        return {"click Exit in Notes", [exit] { QTest::mouseClick(exit, Qt::LeftButton); }};
    case 1: {
        // The file list's table is used for the text as well, so Delete, Backspace and Ctrl+A are
        // tried on the notes.
        const Key key = random_.Pick(kFileKeys);
        return {"press " + std::string(key.name) + " in the notes", [text, key] {
                    if (text != nullptr)
                        Press(*text, key);
                }};
    }
    case 2:
        return {"type 'x' in the notes", [text] {
                    if (text == nullptr)
                        return;
                    text->setFocus(Qt::OtherFocusReason);
                    QTest::keyClick(text, 'x');
                }};
    default:
        return {"close Notes", [target] {
                    if (!target.isNull())
                        target->close();
                }};
    }
}

Gesture GesturePlayer::OnDiskCopy(FormWindow& window) {
    QPointer<FormWindow> target(&window);
    Form3& form = life_.program->DiskCopy();
    auto* drives = ViewOf<QAbstractItemView>(window, form.List1);
    auto* copies = ViewOf<QAbstractItemView>(window, form.List2);
    auto* copy = ViewOf<QPushButton>(window, form.Command1);
    auto* exit = ViewOf<QPushButton>(window, form.Command2);
    // Of ten draws, two click a drive row, two a copies row, one presses a key in either list, two
    // click Copy, one clicks Exit and one presses Enter. The last is split evenly between
    // minimising and closing the window.
    switch (random_.Below(10)) {
    case 0:
    case 1: {
        const int row = RandomRow(random_, *drives);
        return {"click Disk Copy's drive row " + std::to_string(row),
                [drives, row] { ClickRow(*drives, row, Qt::NoModifier, false); }};
    }
    case 2:
    case 3: {
        const int row = RandomRow(random_, *copies);
        return {"click Disk Copy's copies row " + std::to_string(row),
                [copies, row] { ClickRow(*copies, row, Qt::NoModifier, false); }};
    }
    case 4: {
        const Key key = random_.Pick(kListKeys);
        // The list is drawn now and kept in the closure, so the key goes to the list settled here
        // and not to one picked at play time.
        QAbstractItemView* list = random_.Percent(50) ? drives : copies;
        return {"press " + std::string(key.name) + " in a Disk Copy list",
                [list, key] { Press(*list, key); }};
    }
    case 5:
    case 6:
        return {"click Copy in Disk Copy", [copy] { QTest::mouseClick(copy, Qt::LeftButton); }};
    case 7:
        return {"click Exit in Disk Copy", [exit] { QTest::mouseClick(exit, Qt::LeftButton); }};
    case 8:
        return {"press Enter in Disk Copy", [target] {
                    if (target.isNull())
                        return;
                    QWidget* focus = target->focusWidget();
                    QTest::keyClick(focus != nullptr ? focus : target.data(), Qt::Key_Return);
                }};
    default:
        if (random_.Percent(50))
            return {"minimise Disk Copy", [target] {
                        if (!target.isNull())
                            target->showMinimized();
                    }};
        return {"close Disk Copy", [target] {
                    if (!target.isNull())
                        target->close();
                }};
    }
}

std::string GesturePlayer::SwapDisk(char letter) {
    // The swap comes before the announcement, so a program that reads its drives on the notice
    // finds the new state.
    std::string done = world_.SwapDisk(random_, letter);
    // A disk that comes and goes is announced by the mount table, or (a floppy) by nothing.
    if (random_.Percent(50)) {
        done += ", announced";
        Program& program = *life_.program;
        // DrivesChanged is passed through Dispatch so that it runs on the program's own thread and
        // not on the one playing gestures.
        life_.runtime.Dispatch([&program] { program.DrivesChanged(); });
    }
    return done;
}

Gesture GesturePlayer::DiskSwap() {
    // Which disk is swapped is drawn only when this is played, so the description stays general
    // and the details get a trace line of their own.
    return {"swap a disk", [this] { trace_("  " + SwapDisk()); }};
}

// Does one thing at most and returns its description, or an empty string if nothing happened. A
// text that mentions a disk brings a swap 35 times in 100, any other text 2 times. A window is
// changed only if no swap was made, 3 times in 100.
std::string GesturePlayer::WhileBoxIsOpen(const QString& text) {
    const bool asksForDisk = text.contains(QStringLiteral("disk"), Qt::CaseInsensitive);
    if (random_.Percent(asksForDisk ? 35 : 2)) {
        // "Please insert disk into drive d:" names its drive.
        const qsizetype drive = text.indexOf(QStringLiteral("drive "));
        // "drive " is six characters long, so the letter stands at drive + 6, which is 'd' in the
        // example above. A text without "drive ", or one that ends right after it, gives '\0'.
        const char letter =
            drive >= 0 && drive + 6 < text.size() ? text.at(drive + 6).toLatin1() : '\0';
        return SwapDisk(letter);
    }
    if (!random_.Percent(3))
        return {};
    std::vector<FormWindow*> shown;
    for (Form* form : life_.program->Forms())
        if (FormWindow* window = life_.ShownWindow(*form))
            shown.push_back(window);
    if (shown.empty())
        return {};
    FormWindow& window = *random_.Pick(shown);
    // Copied before the change, because closing the window may destroy it and the name is still
    // needed for the returned text.
    const std::string name = window.FormName();
    switch (random_.Below(4)) {
    case 0:
        window.showMinimized();
        return "the window manager minimises " + name;
    case 1:
        window.showNormal();
        return "the window manager restores " + name;
    case 2: {
        const int width = random_.Between(1, 1400);
        const int height = random_.Between(1, 1000);
        // This waits in the event loop, so the open box may be gone when it returns;
        // BoxAnswerer::Answer checks its box again after its callback for such cases.
        DragToSize(window, width, height);
        return "the window manager resizes " + name + " to " + std::to_string(width) + "x" +
               std::to_string(height);
    }
    default:
        window.close();
        return "the window manager closes " + name;
    }
}

// Returns how many panes were found outside and given a move, not how many arrived: a pane whose
// move throws an Error is counted too.
int GesturePlayer::KeepPanesInSandbox() {
    Start& start = life_.program->Main();
    auto outside = [this](const std::string& path) {
        try {
            return world_.LeadsOutside(life_.fs->HostPath(path));
        } catch (const Error&) {
            return false; // a folder that is gone leads nowhere
        }
    };
    // Every pane is looked at before any is moved: the program thread moves them, and it must
    // not run while this one reads the panes.
    std::vector<std::pair<Pane*, std::string>> moves;
    for (Pane* pane : {&start.Source(), &start.Destination()}) {
        // One stray list is enough, since the directory list and the file list hold their paths
        // separately.
        if (!outside(pane->dir.Path()) && !outside(pane->files.Path()))
            continue;
        // Climbs from the directory list's folder to the nearest parent that is inside; a folder
        // without a parent ends the climb, whatever it is. If only the file list has strayed, the
        // loop does not run and the directory list's own path is kept.
        std::string inside = pane->dir.Path();
        while (outside(inside) && !ParentFolder(inside).empty())
            inside = ParentFolder(inside);
        moves.emplace_back(pane, inside);
    }
    if (moves.empty())
        return 0;
    // The moves are copied into the closure, so the program thread works on its own list and not
    // on this function's variables.
    life_.runtime.Dispatch([moves] {
        for (const auto& [pane, inside] : moves) {
            try {
                // The directory list goes first, and the file list is set only if it does not
                // already show the same folder. The try is inside the loop, so one pane's failure
                // does not keep the other from moving.
                pane->dir.SetPath(inside);
                if (pane->files.Path() != pane->dir.Path())
                    pane->files.SetPath(pane->dir.Path());
            } catch (const Error&) {
                // The pane stays; the next gesture's check tries again.
            }
        }
    });
    life_.Settle();
    return static_cast<int>(moves.size());
}

} // namespace tavix::soak
