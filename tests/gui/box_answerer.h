#pragma once
// Answers the program's modal boxes in the order a test expects them. A box is met when it is
// shown, and answered as soon as the event loop runs again, from inside the loop as a user
// answers it. A box that nobody expects, or one still open after its answer, is reported and
// closed: a test never waits on a box for ever.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>
#include <string>

namespace tavix::test {

class BoxAnswerer : public QObject {
public:
    using Answer = std::function<void(QWidget& box)>;

    BoxAnswerer();
    ~BoxAnswerer() override;

    void Expect(std::string what, Answer answer) {
        expected_.push_back({std::move(what), std::move(answer)});
    }

    // Called once the program has settled: every expected box must have been shown and
    // answered.
    void CheckAllAnswered();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Expected {
        std::string what;
        Answer answer;
    };

    void AnswerBox(const QPointer<QWidget>& box);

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
BoxAnswerer::Answer ClickOnMessageBox(MessageBoxSeen seen, QMessageBox::StandardButton click);

struct InputBoxSeen {
    std::string prompt;
    std::string title;
    std::string shownText;
};

// Checks an input box, then clicks OK on it, keeping the text it shows.
BoxAnswerer::Answer ClickOkOnInputBox(InputBoxSeen seen);

} // namespace tavix::test
