// The real message box of each form of message box the program asks for, and the answer the
// program gets for each way the user leaves one: a button, Enter, Escape, or the title bar's
// close, which answers as the box's escape button does.

#include "box_answerer.h"
#include "gui_fixture.h"
#include "runtime/qt/look.h"
#include "runtime/qt/message_box_look.h"

#include <QAbstractButton>
#include <QTest>

#include <optional>
#include <ostream>

#include <gtest/gtest.h>

namespace tavix::test {
namespace {

// One row of the style table: the icon, button set, default button and applicationTitle flag that
// LookOf must give for a style. The name only labels the generated test.
struct StyleCase {
    const char* name;
    MessageStyle style;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    bool applicationTitle;
};

using B = QMessageBox;
// The rows that share a button set pin down what else tells them apart. The two OK and Cancel rows
// differ only in the default button, while the two OK rows differ in the icon and the
// applicationTitle flag.
const StyleCase kStyles[] = {
    {"OkInformation", MessageStyle::OkInformation, B::Information, B::Ok, B::Ok, false},
    {"YesNoExclamationDefaultNo", MessageStyle::YesNoExclamationDefaultNo, B::Warning,
     B::Yes | B::No, B::No, false},
    {"OkCancelDefaultCancel", MessageStyle::OkCancelInformationDefaultCancel, B::Information,
     B::Ok | B::Cancel, B::Cancel, false},
    {"OkCancelDefaultOk", MessageStyle::OkCancelInformation, B::Information, B::Ok | B::Cancel,
     B::Ok, false},
    {"OkPlain", MessageStyle::OkPlain, B::NoIcon, B::Ok, B::Ok, true},
};

class MessageBoxStyle : public testing::TestWithParam<StyleCase> {};

// Compares the look field by field as plain data, so no box is opened and no program runs.
TEST_P(MessageBoxStyle, MapsToItsIconButtonsAndDefault) {
    const StyleCase& c = GetParam();
    const MessageBoxLook look = LookOf(c.style);
    EXPECT_EQ(look.icon, c.icon);
    EXPECT_EQ(look.buttons, c.buttons);
    EXPECT_EQ(look.defaultButton, c.defaultButton);
    EXPECT_EQ(look.applicationTitle, c.applicationTitle);
}

// GoogleTest builds each test's name from the row's name, so names must be unique and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(AllStyles, MessageBoxStyle, testing::ValuesIn(kStyles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageBoxAnswer, IsTheButtonPressed) {
    EXPECT_EQ(AnswerOf(QMessageBox::Ok), Answer::Ok);
    EXPECT_EQ(AnswerOf(QMessageBox::Cancel), Answer::Cancel);
    EXPECT_EQ(AnswerOf(QMessageBox::Yes), Answer::Yes);
    EXPECT_EQ(AnswerOf(QMessageBox::No), Answer::No);
}

TEST(MessageBoxPrompt, ACarriageReturnStartsANewLine) {
    EXPECT_EQ(ShownLines("Please remove source disk and insert blank disk.\rWarning!"),
              "Please remove source disk and insert blank disk.\nWarning!");
    // The pair counts as one line break. Turning the carriage return into a newline on its own
    // would leave an empty line between the words.
    EXPECT_EQ(ShownLines("one\r\ntwo"), "one\ntwo");
    // Bytes that are not UTF-8 are shown as replacement characters, the rest as written.
    EXPECT_EQ(ShownLines("caf\xe9.txt"), QString("caf") + QChar(0xFFFD) + ".txt");
}

// The first four click the button of that name, Enter and Escape are keys sent to the box itself,
// and Close closes its window.
enum class Leave { Yes, No, Ok, Cancel, Enter, Escape, Close };

struct LeavingCase {
    const char* name;
    MessageStyle style;
    Leave leave;
    Answer answer;
};

// Enter must follow the default button, so the box that defaults to Cancel answers Cancel. Escape
// and Close must give No or Cancel where there is a choice, and closing a box with only OK still
// answers Ok.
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

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LeavingCase. Failure messages then show the row's name instead of its raw bytes.
void PrintTo(const LeavingCase& c, std::ostream* out) {
    *out << c.name;
}

// A button can be clicked only if the box has it, because QMessageBox::button returns null for one
// it lacks. Each row of kLeavings must therefore pair a button with a style that shows it.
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
        return QTest::keyClick(&box, Qt::Key_Return);
    case Leave::Escape:
        return QTest::keyClick(&box, Qt::Key_Escape);
    case Leave::Close:
        box.close();
        return;
    }
}

class LeavingABox : public testing::TestWithParam<LeavingCase> {};

// Takes one row through a real box. For YesNoEscape, the program thread asks with Yes and No, the
// handler sends Escape while the box is open, and the call returns Answer::No. Each row gets a
// GuiProgram of its own, so no box or answer carries over.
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
    // The handler has to be registered before this step, since MessageBox returns only once the
    // box is left and Run waits for that. The wait also keeps the captured locals alive while the
    // step uses them.
    gui.Run([&start, &answer, style = c.style] {
        answer = start.Ui().MessageBox("Go on?", style, "Question");
    });
    boxes.CheckAllAnswered();
    // An optional that was never set equals no Answer, so this also fails if MessageBox gave
    // nothing back.
    EXPECT_EQ(answer, c.answer);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, LeavingABox, testing::ValuesIn(kLeavings),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tavix::test
