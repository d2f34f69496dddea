#pragma once
// Answers every message box and input box the program opens, at random: any of its buttons,
// Enter, Escape or the title bar's close; an input box gets its default, a random name or a
// hostile text (empty, "..", "\", a very long name, names with "/", non-ASCII names, other
// drives' paths). A box is found when it is shown and answered from inside its own event loop,
// as a user answers it. A gesture that leaves the box open (Escape on a box that has no
// escape button) is followed by another, so no box waits for ever.

#include "soak_random.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <string>

namespace tavix::soak {

class BoxAnswerer : public QObject {
public:
    using Trace = std::function<void(const std::string&)>;

    BoxAnswerer(Random& random, Trace trace);
    ~BoxAnswerer() override;

    // Runs just before each answer, while the box is open, with the box's text: what happens
    // in the world meanwhile (a disk swapped, the window manager at work).
    void WhileOpen(std::function<void(const QString& text)> meanwhile) {
        meanwhile_ = std::move(meanwhile);
    }

    // How many answers were given; a box that stayed open after one got another.
    int Answered() const { return answered_; }
    // How many times the runtime's report of an error that no command caught was shown.
    int UncaughtReports() const { return uncaught_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Answer(const QPointer<QWidget>& box);
    void AnswerMessageBox(QWidget& box);
    void AnswerInputBox(QWidget& box);
    std::string RandomText(const std::string& shownDefault);

    Random& random_;
    Trace trace_;
    std::function<void(const QString& text)> meanwhile_;
    int answered_ = 0;
    int uncaught_ = 0;
};

} // namespace tavix::soak
