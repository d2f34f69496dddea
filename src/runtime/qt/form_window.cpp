#include "runtime/qt/form_window.h"

#include "runtime/qt/key_codes.h"
#include "runtime/qt/look.h"
#include "runtime/qt/qt_runtime.h"
#include "runtime/qt/simple_views.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStyle>

#include <algorithm>

namespace tavix {

namespace {

Qt::WindowFlags FlagsOf(const FormPicture& form) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (form.minButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (form.maxButton)
        flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// How long a dragged size stands before it is put back; a maximise announces itself sooner.
constexpr int kRestoreDelayMs = 250;
// A window manager that insists on another size (a tiling one) is given its way after this.
constexpr int kRestoreAttempts = 3;

// The part of the screen a window placed at `topLeft` may take: the screen less its panels.
QRect AvailableAreaAt(QPoint topLeft) {
    QScreen* screen = QGuiApplication::screenAt(topLeft);
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// The outer size a form's window takes at the scale of the screen: its declared size, or for a
// dialog, whose controls keep their places, at least what holds them with a margin like the one
// on the left, and a title bar (SizeShowingControls).
QSize NeededSize(const FormPicture& form, const TwipsScale& screen) {
    const QSize declared(screen.XPixels(form.outer.width), screen.YPixels(form.outer.height));
    if (form.laysOutOnResize || form.controls.empty())
        return declared;
    float right = 0, bottom = 0, margin = form.outer.width;
    for (const ControlPicture& control : form.controls) {
        const Geometry& g = control.state.bounds;
        right = std::max(right, g.left + g.width);
        bottom = std::max(bottom, g.top + g.height);
        margin = std::min(margin, g.left);
    }
    const int titleBar = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return declared.expandedTo(
        QSize(screen.XPixels(right + margin), screen.YPixels(bottom + margin) + titleBar));
}

// The screen's scale, made smaller where the window would not fit the screen's available area
// (a small screen, or a large scale factor), so that it opens whole at a size that fits it. The
// main window lays itself out for that size; a dialog's controls come closer together by the
// same factor.
TwipsScale FittingScale(const FormPicture& form) {
    const TwipsScale screen;
    const QRect available =
        AvailableAreaAt(QPoint(screen.XPixels(form.outer.left), screen.YPixels(form.outer.top)));
    const QSize needed = NeededSize(form, screen);
    if (available.isEmpty() || needed.isEmpty())
        return screen;
    // Less the pixel or two the rounded edges of the controls and SizeShowingControls' own
    // pixel may add at the smaller scale.
    const QSize room = available.size() - QSize(2, 2);
    return screen.Scaled(std::min({1.0, static_cast<double>(room.width()) / needed.width(),
                                   static_cast<double>(room.height()) / needed.height()}));
}

} // namespace

FormWindow::FormWindow(FormPicture picture, QtRuntime& runtime)
    : QMainWindow(nullptr, FlagsOf(picture)), picture_(std::move(picture)),
      runtime_(runtime), context_{runtime, picture_.window, FittingScale(picture_)},
      client_(new QWidget(this)) {
    setObjectName(QString::fromStdString(picture_.name));
    setWindowTitle(Shown(picture_.caption));
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, ColourOf(picture_.background));
    client_->setPalette(palette);
    client_->setAutoFillBackground(true);
    client_->installEventFilter(this);
    setCentralWidget(client_);
    if (!picture_.menus.empty())
        menus_ = std::make_unique<MenuBarView>(picture_.menus, *menuBar(), context_);
    for (const ControlPicture& control : picture_.controls)
        MakeView(control);
    // The views keep what they show from here on; a listing kept here would never be let go.
    picture_.controls.clear();
    picture_.menus.clear();
    ApplyTabOrder();
    for (int keyCode : picture_.keys)
        TakeFormKey(keyCode);

    outerSize_ = QSize(context_.scale.XPixels(picture_.outer.width),
                       context_.scale.YPixels(picture_.outer.height));
    normalSize_ = SizeShowingControls(outerSize_);
    restoreSize_.setSingleShot(true);
    restoreSize_.setInterval(kRestoreDelayMs);
    connect(&restoreSize_, &QTimer::timeout, this, &FormWindow::KeepFixedBorder);
}

ControlView* FormWindow::ViewOf(const Control& control) const {
    auto it = views_.find(&control);
    return it == views_.end() ? nullptr : it->second;
}

void FormWindow::MakeView(const ControlPicture& control) {
    views_[control.control] = CreateView(control, *client_, context_);
}

void FormWindow::ShowControl(ControlPicture picture) {
    if (ViewOf(*picture.control))
        return;
    MakeView(picture);
    ApplyTabOrder();
    if (hourglass_)
        CoverWithHourglass();
}

void FormWindow::UpdateControl(const Control& control, ModelChange change, ControlState state) {
    if (ControlView* view = ViewOf(control))
        view->Update(change, std::move(state));
}

void FormWindow::UpdateMenu(const MenuItem& item, bool checked) {
    if (menus_)
        menus_->Update(item, checked);
}

void FormWindow::TakeFormKey(int keyCode) {
    // Window-wide, so that the form has the key whichever of its controls has the focus.
    auto* shortcut = new QShortcut(QKeySequence(QtKeyOf(keyCode)), this);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, keyCode] {
        if (closed_)
            return;
        const Control* focused = FocusedControl();
        runtime_.Dispatch(picture_.window, [form = picture_.form, focused, keyCode] {
            form->UserKeyDown(focused, keyCode, 0);
        });
    });
}

const Control* FormWindow::FocusedControl() const {
    const QWidget* focus = focusWidget();
    for (const auto& [control, view] : views_)
        if (focus != nullptr && (focus == &view->Widget() || view->Widget().isAncestorOf(focus)))
            return control;
    return nullptr;
}

void FormWindow::ApplyTabOrder() {
    std::vector<ControlView*> ordered;
    for (const auto& [control, view] : views_)
        if (view->Look().tabIndex >= 0)
            ordered.push_back(view);
    std::sort(ordered.begin(), ordered.end(), [](ControlView* a, ControlView* b) {
        return a->Look().tabIndex < b->Look().tabIndex;
    });
    for (std::size_t i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(&ordered[i - 1]->Widget(), &ordered[i]->Widget());
    for (ControlView* view : ordered) {
        if (!view->ModelState().visible || view->Widget().focusPolicy() == Qt::NoFocus)
            continue;
        if (!focusWidget())
            view->Widget().setFocus(Qt::OtherFocusReason);
        break;
    }
}

void FormWindow::Open() {
    move(context_.scale.XPixels(picture_.outer.left), context_.scale.YPixels(picture_.outer.top));
    if (picture_.maxButton)
        resize(normalSize_);
    else
        setFixedSize(normalSize_);
    KeepInsideScreen(QRect(pos(), normalSize_.expandedTo(outerSize_)));
    // The client area takes its size from the layout, which a hidden window runs on demand.
    layout()->activate();
    ReportClientSize([window = QPointer<FormWindow>(this)] {
        if (window)
            window->Reveal();
    });
}

void FormWindow::Reveal() {
    if (revealed_ || closed_)
        return;
    revealed_ = true;
    show();
    activateWindow();
    QTimer::singleShot(0, this, &FormWindow::FitToFrame);
}

void FormWindow::Raise() {
    if (closed_ || !revealed_)
        return;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void FormWindow::Close() {
    if (closed_)
        return;
    closed_ = true;
    restoreSize_.stop();
    hide();
}

void FormWindow::SetHourglass(bool hourglass) {
    if (hourglass == hourglass_)
        return;
    hourglass_ = hourglass;
    if (hourglass) {
        setCursor(Qt::WaitCursor);
        CoverWithHourglass();
        return;
    }
    unsetCursor();
    for (const auto& [widget, own] : coveredPointers_)
        if (widget)
            widget->setCursor(own);
    coveredPointers_.clear();
}

void FormWindow::CoverWithHourglass() {
    // A widget with a pointer of its own shows it through the window's; it is covered too, and
    // what it had is kept for the end of the hourglass. The windows standing over this one (the
    // progress window, the boxes) keep the arrow.
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (widget->window() != this || !widget->testAttribute(Qt::WA_SetCursor) ||
            widget->cursor().shape() == Qt::WaitCursor)
            continue;
        coveredPointers_.emplace_back(widget, widget->cursor());
        widget->setCursor(Qt::WaitCursor);
    }
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize && revealed_)
        ReportClientSize();
    return QMainWindow::eventFilter(watched, event);
}

void FormWindow::ReportClientSize(std::function<void()> then) {
    if (closed_)
        return;
    // A minimised window has no client area.
    const bool minimised = windowState() & Qt::WindowMinimized;
    const float height = minimised ? 0 : context_.scale.YTwips(client_->height());
    const float width = minimised ? 0 : context_.scale.XTwips(client_->width());
    if (height == reportedHeight_ && width == reportedWidth_)
        return;
    reportedHeight_ = height;
    reportedWidth_ = width;
    runtime_.Dispatch(
        picture_.window, [form = picture_.form, height, width] { form->UserResize(height, width); },
        std::move(then));
}

void FormWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        restoreAttempts_ = 0;
        if (!NormalState())
            restoreSize_.stop();
        if (revealed_)
            ReportClientSize();
    }
    QMainWindow::changeEvent(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // The window goes away on the program's terms, as an event of its own: a dialog is
    // unloaded, the main window ends the program. Nothing closes while the program waits on a
    // box; a close given while it works waits its turn like any gesture.
    event->ignore();
    if (!closed_ && !runtime_.Asking())
        runtime_.WindowClosedByUser(picture_.window, *picture_.form);
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !closed_) {
        for (const auto& [control, view] : views_) {
            if (!view->Look().isDefault || !view->ModelState().visible)
                continue;
            if (auto* button = dynamic_cast<ButtonView*>(view)) {
                button->Press();
                return;
            }
        }
    }
    QMainWindow::keyPressEvent(event);
}

void FormWindow::moveEvent(QMoveEvent* event) {
    FitToFrame();
    QMainWindow::moveEvent(event);
}

void FormWindow::resizeEvent(QResizeEvent* event) {
    FitToFrame();
    if (size() == normalSize_)
        restoreAttempts_ = 0;
    else if (picture_.maxButton && NormalState() && isVisible())
        restoreSize_.start();
    QMainWindow::resizeEvent(event);
}

void FormWindow::FitToFrame() {
    if (fittedToFrame_ || !isVisible())
        return;
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0)
        return; // not framed yet, or never
    fittedToFrame_ = true;
    normalSize_ = SizeShowingControls(outerSize_ - frame);
    if (!NormalState())
        return;
    if (picture_.maxButton)
        resize(normalSize_);
    else
        setFixedSize(normalSize_);
    KeepInsideScreen(QRect(frameGeometry().topLeft(), normalSize_ + frame));
}

void FormWindow::KeepInsideScreen(QRect outer) {
    const QRect available = AvailableAreaAt(outer.topLeft());
    if (available.isEmpty())
        return;
    const int left = std::clamp(outer.left(), available.left(),
                                std::max(available.left(), available.right() + 1 - outer.width()));
    const int top = std::clamp(outer.top(), available.top(),
                               std::max(available.top(), available.bottom() + 1 - outer.height()));
    if (QPoint(left, top) != outer.topLeft())
        move(left, top);
}

QSize FormWindow::SizeShowingControls(QSize size) const {
    // A form that lays its controls out on Resize shows them at any size. A dialog's controls
    // keep their declared places, and a declared size taken as the outer one can leave the
    // lowest of them (a dialog's only way out) below the frame: such a window grows to hold
    // every visible control, with a margin like the one on the left.
    if (picture_.laysOutOnResize)
        return size;
    QRect extent;
    int margin = -1;
    for (const auto& [control, view] : views_) {
        if (!view->ModelState().visible)
            continue;
        const QRect bounds = context_.scale.Rect(view->ModelState().bounds);
        extent |= bounds;
        margin = margin < 0 ? bounds.left() : std::min(margin, bounds.left());
    }
    if (extent.isNull())
        return size;
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    return size.expandedTo(
        QSize(extent.right() + 1 + margin, extent.bottom() + 1 + margin + menuHeight));
}

bool FormWindow::NormalState() const {
    return !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

void FormWindow::KeepFixedBorder() {
    if (closed_ || !NormalState() || size() == normalSize_)
        return;
    if (restoreAttempts_ >= kRestoreAttempts)
        return;
    ++restoreAttempts_;
    resize(normalSize_);
}

} // namespace tavix
