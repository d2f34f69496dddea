#include "runtime/qt/progress_window.h"

#include "runtime/qt/look.h"
#include "runtime/qt/menu_bar_view.h"
#include "services/dialogs.h"
#include "text/number_format.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tavix {

namespace {

// The window's inner width: room for a path of about fifty characters.
constexpr int kWidthInAverageCharacters = 56;
// The bar's range: it moves by tenths of a percent, whatever the size of the total.
constexpr int kBarSteps = 1000;
// The megabytes as the selection line writes them.
constexpr std::string_view kMbPicture = "###.#";

std::string SizeText(std::uint64_t bytes) {
    auto [text, unit] = FormatSize(static_cast<double>(bytes), kMbPicture);
    // The selection line writes gigabytes with every digit of the division; a figure that moves
    // with the bar is read at a glance with one decimal.
    if (unit == " GB")
        text = FormatPicture(ReadNumber(text), "0.0");
    return text + unit;
}

int BarValue(std::uint64_t done, std::uint64_t total) {
    if (total == 0)
        return kBarSteps;
    const double part = static_cast<double>(std::min(done, total)) / static_cast<double>(total);
    return static_cast<int>(part * kBarSteps);
}

} // namespace

std::string FiguresText(const ProgressSnapshot& snapshot) {
    if (snapshot.unit == ProgressUnit::Bytes) {
        if (!snapshot.total)
            return SizeText(snapshot.done);
        return SizeText(snapshot.done) + " of " + SizeText(*snapshot.total);
    }
    if (!snapshot.total)
        return std::to_string(snapshot.done) + " files";
    return std::to_string(snapshot.done) + " of " + std::to_string(*snapshot.total) + " files";
}

ProgressWindow::ProgressWindow(QWidget& over, std::function<void()> cancel)
    : QDialog(&over, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      cancel_(std::move(cancel)), activity_(new QLabel(this)), file_(new QLabel(this)),
      folder_(new QLabel(this)), bar_(new QProgressBar(this)), figures_(new QLabel(this)),
      cancelButton_(new QPushButton(QStringLiteral("Cancel"), this)) {
    setObjectName(QStringLiteral("progress"));
    setWindowTitle(Shown(kApplicationTitle));
    setModal(false);
    // The forms' look: their grey, their default font.
    setFont(FontOf(FontSpec{}));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColourOf(kLightGrey));
    setPalette(palette);
    setAutoFillBackground(true);

    FontSpec bold;
    bold.bold = true;
    activity_->setFont(FontOf(bold));
    for (QLabel* line : {activity_, file_, folder_, figures_})
        line->setTextFormat(Qt::PlainText);
    bar_->setRange(0, kBarSteps);
    bar_->setTextVisible(false);
    cancelButton_->setDefault(true);
    connect(cancelButton_, &QPushButton::clicked, this, &ProgressWindow::Cancel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancelButton_);
    auto* lines = new QVBoxLayout(this);
    for (QWidget* line : std::initializer_list<QWidget*>{activity_, file_, folder_, bar_, figures_})
        lines->addWidget(line);
    lines->addLayout(buttons);
    setFixedWidth(QFontMetrics(font()).averageCharWidth() * kWidthInAverageCharacters);
    // The main window's keys that end the program work here too; each asks first.
    for (QAction* action : over.findChildren<QAction*>())
        if (action->property(kEndsProgramProperty).toBool())
            addAction(action);
}

void ProgressWindow::Show(const ProgressSnapshot& snapshot) {
    activity_->setText(Shown(ActivityText(snapshot.activity)));
    ShowPath(*file_, Shown(snapshot.file));
    ShowPath(*folder_,
             snapshot.folder.empty() ? QString() : QStringLiteral("to ") + Shown(snapshot.folder));
    // A delete takes its files nowhere.
    folder_->setVisible(snapshot.activity != Activity::Deleting);
    if (snapshot.total) {
        bar_->setRange(0, kBarSteps);
        bar_->setValue(BarValue(snapshot.done, *snapshot.total));
    } else {
        // Unknown total: the bar only shows that the work goes on.
        bar_->setRange(0, 0);
    }
    figures_->setText(Shown(FiguresText(snapshot)));
    cancelButton_->setEnabled(!snapshot.stopRequested);
}

void ProgressWindow::ShowPath(QLabel& line, const QString& path) {
    const int room = width() - 2 * layout()->contentsMargins().left();
    line.setText(QFontMetrics(line.font()).elidedText(path, Qt::ElideMiddle, room));
    line.setToolTip(path);
}

void ProgressWindow::Cancel() {
    cancelButton_->setEnabled(false);
    cancel_();
}

void ProgressWindow::reject() {
    Cancel();
}

void ProgressWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    Cancel();
}

} // namespace tavix
