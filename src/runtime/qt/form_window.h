#pragma once
// The window of a form, drawn from its picture: caption, place and outer size, background,
// border and title-bar buttons, the menu bar, and a view for every visible control. It follows
// the form through the updates the program thread sends, and posts the user's gestures to the
// program thread as events of this window. Every size change of the client area (the part
// below the menu bar) is the form's Resize.

#include "runtime/qt/control_view.h"
#include "runtime/qt/menu_bar_view.h"
#include "runtime/qt/pictures.h"

#include <QCursor>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tavix {

class QtRuntime;

class FormWindow : public QMainWindow {
    Q_OBJECT
public:
    FormWindow(FormPicture picture, QtRuntime& runtime);

    const std::string& FormName() const { return picture_.name; }
    WindowId Id() const { return picture_.window; }
    // The view of a control, nullptr for a control that has never been visible.
    ControlView* ViewOf(const Control& control) const;
    QWidget& ClientArea() const { return *client_; }

    // Lays the window out at its declared place and size, the first control of the tab order
    // focused, and tells the form its client size; the window shows once the form has placed
    // its controls for that size, so that its first paint is the laid-out one.
    void Open();
    // Brings the window to the front, restored when minimised.
    void Raise();
    // Hides the window and stops taking gestures: the program has unloaded the form.
    void Close();
    // The hourglass over the whole window, its controls' own pointers (a text box's I-beam)
    // included, or the pointers as they were.
    void SetHourglass(bool hourglass);

    // What the program thread sends.
    void ShowControl(ControlPicture picture);
    void UpdateControl(const Control& control, ModelChange change, ControlState state);
    void UpdateMenu(const MenuItem& item, bool checked);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void MakeView(const ControlPicture& control);
    void ApplyTabOrder();
    // A key the form takes before its controls: pressed, it is the form's UserKeyDown with the
    // control that has the focus.
    void TakeFormKey(int keyCode);
    // The control whose view has the focus, nullptr when none has.
    const Control* FocusedControl() const;
    // Tells the form the client area's size, when it changed; `then` runs once the form has
    // handled it.
    void ReportClientSize(std::function<void()> then = {});
    void Reveal();
    // The declared size is the outer one, frame and title bar included; the frame is known only
    // once the window manager has framed the window.
    void FitToFrame();
    // Moves the window, whose outer rectangle is `outer`, as little as it takes to lie inside
    // the screen's available area, where it fits.
    void KeepInsideScreen(QRect outer);
    // The window's own size for a given one: at least what shows every control.
    QSize SizeShowingControls(QSize size) const;
    bool NormalState() const;
    void KeepFixedBorder();
    void CoverWithHourglass();

    FormPicture picture_;
    QtRuntime& runtime_;
    ViewContext context_;
    QWidget* client_;
    std::unique_ptr<MenuBarView> menus_;
    std::map<const Control*, ControlView*> views_;
    bool revealed_ = false;
    bool closed_ = false;
    bool hourglass_ = false;
    // The widgets with a pointer of their own that the hourglass covers, and that pointer.
    std::vector<std::pair<QPointer<QWidget>, QCursor>> coveredPointers_;

    QSize outerSize_;  // the declared size, frame included
    QSize normalSize_; // the window's own size for it, once the frame is known
    bool fittedToFrame_ = false;
    float reportedHeight_ = -1;
    float reportedWidth_ = -1;
    // A window that may be maximised cannot forbid dragging its edges on every desktop, so a
    // dragged size is put back to the declared one.
    QTimer restoreSize_;
    int restoreAttempts_ = 0;
};

} // namespace tavix
