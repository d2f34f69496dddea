#pragma once
// The progress window of a long command: what is being done, the file at work and the folder it
// goes to, a bar with the figures done of the total, and Cancel. It stands over the main window
// without holding it, in the look of the forms, and shows the snapshots handed to it; it never
// reads the program. Cancel, Escape and the window's own close all ask the work to stop.

#include "services/work_progress.h"

#include <QDialog>

#include <functional>

class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;

namespace tavix {

class ProgressWindow : public QDialog {
    Q_OBJECT
public:
    // `cancel` runs on the GUI thread each time the user asks the work to stop.
    ProgressWindow(QWidget& over, std::function<void()> cancel);

    void Show(const ProgressSnapshot& snapshot);

    // Escape is Cancel; the window stays until the work has ended.
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Cancel();
    // A path too long for its line keeps its start and its end.
    void ShowPath(QLabel& line, const QString& path);

    std::function<void()> cancel_;
    QLabel* activity_;
    QLabel* file_;
    QLabel* folder_;
    QProgressBar* bar_;
    QLabel* figures_;
    QPushButton* cancelButton_;
};

// The figures of a snapshot as the window writes them: sizes as the status lines write them
// ("1.5 MB of 2 GB"), files as counts ("3 of 10 files"); the done figure alone while the total
// is not known.
std::string FiguresText(const ProgressSnapshot& snapshot);

} // namespace tavix
