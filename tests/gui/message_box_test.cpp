// The real message box of each form of message box the program asks for.

#include "runtime/qt/look.h"
#include "runtime/qt/message_box_look.h"

#include <gtest/gtest.h>

namespace tavix::test {
namespace {

struct StyleCase {
    const char* name;
    MessageStyle style;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    bool applicationTitle;
};

using B = QMessageBox;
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

TEST_P(MessageBoxStyle, MapsToItsIconButtonsAndDefault) {
    const StyleCase& c = GetParam();
    const MessageBoxLook look = LookOf(c.style);
    EXPECT_EQ(look.icon, c.icon);
    EXPECT_EQ(look.buttons, c.buttons);
    EXPECT_EQ(look.defaultButton, c.defaultButton);
    EXPECT_EQ(look.applicationTitle, c.applicationTitle);
}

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
    EXPECT_EQ(ShownLines("one\r\ntwo"), "one\ntwo");
    // Bytes that are not UTF-8 are shown as replacement characters, the rest as written.
    EXPECT_EQ(ShownLines("caf\xe9.txt"), QString("caf") + QChar(0xFFFD) + ".txt");
}

} // namespace
} // namespace tavix::test
