#pragma once
// The window of a form, drawn from its declaration: caption, place and outer size, background,
// border and title-bar buttons, the menu bar, and a view for every control. Every size change
// of the client area (the part below the menu bar) is the form's Resize.

#include "controls/form.h"
#include "runtime/qt/control_view.h"
#include "runtime/qt/menu_bar_view.h"

#include <QMainWindow>
#include <QTimer>

#include <map>
#include <memory>
#include <vector>

namespace tavix {

class QtDialogs;

class FormWindow : public QMainWindow {
    Q_OBJECT
public:
    FormWindow(Form& form, QtDialogs& dialogs);
    ~FormWindow() override;

    Form& Model() const { return form_; }
    // The view of a control, nullptr for a control that has never been visible.
    ControlView* ViewOf(const Control& control) const;
    QWidget& ClientArea() const { return *client_; }

    // Shows the window at its declared place, the first control of the tab order focused.
    void Open();
    // Stops following the form: the window is going away while the form stays.
    void Detach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateView(Control& control);
    // A control declared invisible gets its view when it first becomes visible: the forms'
    // hidden enumerators change thousands of times in a folder walk and are never shown.
    void WatchUntilVisible(Control& control);
    void ApplyTabOrder();
    void ReportClientSize();
    // The declared size is the outer one, frame and title bar included; the frame is known only
    // once the window manager has framed the window.
    void FitToFrame();
    // The window's own size for a given one: at least what shows every control.
    QSize SizeShowingControls(QSize size) const;
    bool NormalState() const;
    void KeepFixedBorder();

    Form& form_;
    QtDialogs& dialogs_;
    ViewContext context_;
    QWidget* client_;
    std::unique_ptr<MenuBarView> menus_;
    std::map<const Control*, ControlView*> views_;
    std::vector<Control*> waiting_;
    bool detached_ = false;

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
