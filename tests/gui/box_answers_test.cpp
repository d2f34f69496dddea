// The answer the program gets for each way the user leaves a real box: a button, Enter, Escape,
// or the title bar's close, which answers as the box's escape button does.

#include "box_answerer.h"
#include "gui_fixture.h"

#include <QAbstractButton>
#include <QTest>

#include <optional>

#include <gtest/gtest.h>

namespace tavix::test {
namespace {

// Each case shows a message box of one style through the running program, leaves it in one way and
// compares the answer the program receives. The table pairs style, way and answer; LeaveBox turns
// the way into a click, a key press or a close, and runs as the queued answer of a BoxAnswerer
// while the program waits in its call.
enum class Leave { Yes, No, Ok, Cancel, Enter, Escape, Close };

struct LeavingCase {
    const char* name;
    MessageStyle style;
    Leave leave;
    Answer answer;
};

// Both Enter cases use a style whose default is the refusing button, so an Enter that pressed Yes
// or OK would fail. With OK as the only button, closing the box still answers Ok.
const LeavingCase kLeavings[] = {
    {"YesNoYes", MessageStyle::YesNoExclamationDefaultNo, Leave::Yes, Answer::Yes},
    {"YesNoNo", MessageStyle::YesNoExclamationDefaultNo, Leave::No, Answer::No},
    {"YesNoEnterIsTheDefaultNo", MessageStyle::YesNoExclamationDefaultNo, Leave::Enter, Answer::No},
    {"YesNoEscape", MessageStyle::YesNoExclamationDefaultNo, Leave::Escape, Answer::No},
    {"YesNoClose", MessageStyle::YesNoExclamationDefaultNo, Leave::Close, Answer::No},
    {"OkCancelOk", MessageStyle::OkCancelInformation, Leave::Ok, Answer::Ok},
    {"OkCancelEscape", MessageStyle::OkCancelInformation, Leave::Escape, Answer::Cancel},
    {"OkCancelClose", MessageStyle::OkCancelInformation, Leave::Close, Answer::Cancel},
    {"OkCancelEnterIsTheDefaultCancel", MessageStyle::OkCancelInformationDefaultCancel,
     Leave::Enter, Answer::Cancel},
    {"OkClose", MessageStyle::OkInformation, Leave::Close, Answer::Ok},
};

// GoogleTest finds this by the argument's namespace and prints the case's name in place of its raw
// bytes.
void PrintTo(const LeavingCase& c, std::ostream* out) {
    *out << c.name;
}

// A button is looked up by its role and is null if the box lacks it, so a case may only name a
// button its style shows.
void LeaveBox(QMessageBox& box, Leave leave) {
    switch (leave) {
    case Leave::Yes:
        return QTest::mouseClick(box.button(QMessageBox::Yes), Qt::LeftButton);
    case Leave::No:
        return QTest::mouseClick(box.button(QMessageBox::No), Qt::LeftButton);
    case Leave::Ok:
        return QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    case Leave::Cancel:
        return QTest::mouseClick(box.button(QMessageBox::Cancel), Qt::LeftButton);
    case Leave::Enter:
        // The key goes to the box itself and not to a button, so the box has to find its default
        // button.
        return QTest::keyClick(&box, Qt::Key_Return);
    case Leave::Escape:
        return QTest::keyClick(&box, Qt::Key_Escape);
    case Leave::Close:
        box.close();
        return;
    }
}

class LeavingABox : public testing::TestWithParam<LeavingCase> {};

TEST_P(LeavingABox, GivesTheProgramTheAnswerOfTheWayItWasLeft) {
    const LeavingCase& c = GetParam();
    GuiProgram gui([](const headless::Sandbox&) {});
    Start& start = gui.Main();
    BoxAnswerer boxes;
    boxes.Expect("the question", [leave = c.leave](QWidget& widget) {
        LeaveBox(dynamic_cast<QMessageBox&>(widget), leave);
    });
    // Written on the program thread, read here once it is idle.
    std::optional<Answer> answer;
    gui.Run([&start, &answer, style = c.style] {
        answer = start.Ui().MessageBox("Go on?", style, "Question");
    });
    boxes.CheckAllAnswered();
    // An empty optional equals no answer, so the case also fails if the call never returned.
    EXPECT_EQ(answer, c.answer);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, LeavingABox, testing::ValuesIn(kLeavings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavix::test
