#include "runtime/qt/form_window.h"

#include "controls/simple_controls.h"
#include "runtime/qt/look.h"
#include "runtime/qt/qt_dialogs.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>

#include <algorithm>

namespace tavix {

namespace {

Qt::WindowFlags FlagsOf(const Form& form) {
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

} // namespace

FormWindow::FormWindow(Form& form, QtDialogs& dialogs)
    : QMainWindow(nullptr, FlagsOf(form)), form_(form),
      dialogs_(dialogs), context_{dialogs, TwipsScale()}, client_(new QWidget(this)) {
    setObjectName(QString::fromStdString(form.Name()));
    setWindowTitle(Shown(form.Caption()));
    QPalette palette = client_->palette();
    palette.setColor(QPalette::Window, ColourOf(form.background));
    client_->setPalette(palette);
    client_->setAutoFillBackground(true);
    client_->installEventFilter(this);
    setCentralWidget(client_);
    if (!form.Menus().empty())
        menus_ = std::make_unique<MenuBarView>(form, *menuBar(), dialogs);

    for (Control* control : form.Controls()) {
        if (control->Visible())
            CreateView(*control);
        else
            WatchUntilVisible(*control);
    }
    ApplyTabOrder();

    outerSize_ = QSize(context_.scale.XPixels(form.window.width),
                       context_.scale.YPixels(form.window.height));
    normalSize_ = SizeShowingControls(outerSize_);
    restoreSize_.setSingleShot(true);
    restoreSize_.setInterval(kRestoreDelayMs);
    connect(&restoreSize_, &QTimer::timeout, this, &FormWindow::KeepFixedBorder);
}

FormWindow::~FormWindow() {
    Detach();
}

ControlView* FormWindow::ViewOf(const Control& control) const {
    auto it = views_.find(&control);
    return it == views_.end() ? nullptr : it->second;
}

void FormWindow::CreateView(Control& control) {
    views_[&control] = tavix::CreateView(control, *client_, context_);
}

void FormWindow::WatchUntilVisible(Control& control) {
    waiting_.push_back(&control);
    control.SetViewHook([this, &control](ModelChange change) {
        if (change != ModelChange::Visibility || !control.Visible())
            return;
        // The view replaces this hook, so it is made once the running hook has returned.
        QMetaObject::invokeMethod(
            this,
            [this, &control] {
                if (detached_ || ViewOf(control) || !control.Visible())
                    return;
                std::erase(waiting_, &control);
                CreateView(control);
                ApplyTabOrder();
            },
            Qt::QueuedConnection);
    });
}

void FormWindow::ApplyTabOrder() {
    std::vector<ControlView*> ordered;
    for (const auto& [control, view] : views_)
        if (control->tabIndex >= 0)
            ordered.push_back(view);
    std::sort(ordered.begin(), ordered.end(), [](ControlView* a, ControlView* b) {
        return a->Model().tabIndex < b->Model().tabIndex;
    });
    for (std::size_t i = 1; i < ordered.size(); ++i)
        QWidget::setTabOrder(&ordered[i - 1]->Widget(), &ordered[i]->Widget());
    for (ControlView* view : ordered) {
        if (!view->Model().Visible() || view->Widget().focusPolicy() == Qt::NoFocus)
            continue;
        if (!focusWidget())
            view->Widget().setFocus(Qt::OtherFocusReason);
        break;
    }
}

void FormWindow::Open() {
    move(context_.scale.XPixels(form_.window.left), context_.scale.YPixels(form_.window.top));
    if (form_.maxButton)
        resize(normalSize_);
    else
        setFixedSize(normalSize_);
    show();
    QTimer::singleShot(0, this, &FormWindow::FitToFrame);
}

void FormWindow::Detach() {
    if (detached_)
        return;
    detached_ = true;
    restoreSize_.stop();
    for (const auto& [control, view] : views_)
        view->Detach();
    for (Control* control : waiting_)
        control->SetViewHook(nullptr);
    waiting_.clear();
    if (menus_)
        menus_->Detach();
}

bool FormWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == client_ && event->type() == QEvent::Resize)
        ReportClientSize();
    return QMainWindow::eventFilter(watched, event);
}

void FormWindow::ReportClientSize() {
    if (detached_)
        return;
    // A minimised window has no client area.
    const bool minimised = windowState() & Qt::WindowMinimized;
    const float height = minimised ? 0 : context_.scale.YTwips(client_->height());
    const float width = minimised ? 0 : context_.scale.XTwips(client_->width());
    if (height == reportedHeight_ && width == reportedWidth_)
        return;
    reportedHeight_ = height;
    reportedWidth_ = width;
    dialogs_.Dispatch([this, height, width] { form_.UserResize(height, width); });
}

void FormWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        restoreAttempts_ = 0;
        if (!NormalState())
            restoreSize_.stop();
        ReportClientSize();
    }
    QMainWindow::changeEvent(event);
}

void FormWindow::closeEvent(QCloseEvent* event) {
    // The window goes away on the program's terms: a dialog is unloaded, the main window ends
    // the program. Nothing closes while an event is being handled (a message box is open).
    event->ignore();
    if (detached_ || dialogs_.Busy())
        return;
    dialogs_.WindowClosedByUser(form_);
}

void FormWindow::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !detached_) {
        for (Control* control : form_.Controls()) {
            if (control->Kind() != ControlKind::Button || !control->Visible())
                continue;
            auto& button = static_cast<Button&>(*control);
            if (!button.isDefault)
                continue;
            dialogs_.Dispatch([&button] { button.UserClick(); });
            return;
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
    else if (form_.maxButton && NormalState() && isVisible())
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
    if (form_.maxButton)
        resize(normalSize_);
    else
        setFixedSize(normalSize_);
}

QSize FormWindow::SizeShowingControls(QSize size) const {
    // A form that lays its controls out on Resize shows them at any size. A dialog's controls
    // keep their declared places, and a declared size taken as the outer one can leave the
    // lowest of them (a dialog's only way out) below the frame: such a window grows to hold
    // every visible control, with a margin like the one on the left.
    if (form_.Resize)
        return size;
    QRect extent;
    int margin = -1;
    for (const Control* control : form_.Controls()) {
        if (!control->Visible())
            continue;
        const QRect bounds = context_.scale.Rect(control->Bounds());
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
    if (detached_ || !NormalState() || size() == normalSize_)
        return;
    if (restoreAttempts_ >= kRestoreAttempts)
        return;
    ++restoreAttempts_;
    resize(normalSize_);
}

} // namespace tavix
