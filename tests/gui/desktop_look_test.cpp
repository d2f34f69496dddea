// The windows on any desktop: every text readable whatever the desktop's palette, every caption
// and the longest status lines inside their controls at 96 and 144 DPI by the real font
// metrics, and a menu bar that shows all its titles.

#include "gui_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tavix::test {
namespace {

void OneFile(const headless::Sandbox& sandbox) {
    sandbox.MakeFile("c:\\a.txt", 10);
}

// How far apart two colours are in lightness, 0 to 255.
int LightnessGap(const QColor& a, const QColor& b) {
    return std::abs(a.lightness() - b.lightness());
}

// At least the gap of the layout's own dark red titles on its grey (lightness 96 and 192).
constexpr int kReadable = 96;

// A desktop's dark palette: light text on dark ground in every role.
QPalette DarkDesktop() {
    QPalette dark(QColor(238, 238, 236), QColor(53, 53, 53));
    dark.setColor(QPalette::Base, QColor(45, 45, 45));
    dark.setColor(QPalette::Text, QColor(238, 238, 236));
    dark.setColor(QPalette::ButtonText, QColor(238, 238, 236));
    return dark;
}

TEST(DesktopLook, EveryTextIsReadableOnADarkDesktop) {
    QApplication::setPalette(DarkDesktop());
    GuiProgram gui(OneFile);
    Start& start = gui.Main();
    struct Pair {
        const Control* control;
        QPalette::ColorRole text;
        QPalette::ColorRole ground;
    };
    const std::vector<Pair> pairs = {
        {&start.Drive1, QPalette::Text, QPalette::Base},
        {&start.Drive1, QPalette::ButtonText, QPalette::Button},
        {&start.Drive2, QPalette::ButtonText, QPalette::Button},
        {&start.Dir1, QPalette::Text, QPalette::Base},
        {&start.File2, QPalette::Text, QPalette::Base},
        {&start.Text1, QPalette::Text, QPalette::Base},
        {&start.Label3, QPalette::WindowText, QPalette::Window},
        {&start.Label6, QPalette::WindowText, QPalette::Window},
        {&start.Label7, QPalette::WindowText, QPalette::Window},
        {&start.Label1, QPalette::WindowText, QPalette::Window},
        {&start.Command2, QPalette::ButtonText, QPalette::Button},
        {&start.Command3, QPalette::ButtonText, QPalette::Button},
    };
    for (const Pair& pair : pairs) {
        const QPalette& palette = gui.Window().ViewOf(*pair.control)->Widget().palette();
        EXPECT_GE(LightnessGap(palette.color(pair.text), palette.color(pair.ground)), kReadable)
            << pair.control->Name();
    }
    // The colours the layout gives stay: the white drive selector, the dark red titles, the
    // grey status lines.
    EXPECT_EQ(gui.ViewOf<QComboBox>(start.Drive1).palette().color(QPalette::Base),
              QColor(255, 255, 255));
    EXPECT_EQ(gui.ViewOf<QLabel>(start.Label2).palette().color(QPalette::WindowText),
              QColor(192, 0, 0));
    EXPECT_EQ(gui.ViewOf<QLabel>(start.Label4).palette().color(QPalette::Window),
              QColor(192, 192, 192));
    const QPalette bar = gui.Window().menuBar()->palette();
    EXPECT_GE(LightnessGap(bar.color(QPalette::ButtonText), bar.color(QPalette::Button)),
              kReadable);
    EXPECT_GE(LightnessGap(bar.color(QPalette::WindowText), bar.color(QPalette::Window)),
              kReadable);
}

TEST(DesktopLook, TheMenuBarShowsEveryTitle) {
    GuiProgram gui(OneFile);
    QMenuBar& bar = *gui.Window().menuBar();
    EXPECT_LE(bar.sizeHint().width(), bar.width());
    // The bar shows what does not fit behind an extension button.
    for (const QToolButton* extension : bar.findChildren<QToolButton*>())
        EXPECT_FALSE(extension->isVisible());
    QAction* exit = bar.actions().last();
    EXPECT_EQ(exit->text(), "E&xit");
    EXPECT_TRUE(bar.actionGeometry(exit).right() < bar.width());

    // At 144 DPI: the same titles in the font grown by half, in the window's width there.
    QMenuBar grown;
    QFont font = bar.font();
    font.setPointSizeF(font.pointSizeF() * 1.5);
    grown.setFont(font);
    for (const QAction* title : bar.actions())
        grown.addAction(title->text());
    EXPECT_LE(grown.sizeHint().width(), TwipsScale(144, 144).XPixels(7410));
}

// A control's view made apart from any window, as it is drawn at `dpi`: its place by the twips
// at that resolution, its font's points grown by as much, since this platform renders 96 DPI.
class ViewAtDpi {
public:
    ViewAtDpi(GuiProgram& gui, ControlPicture picture, int dpi)
        : context_{gui.Runtime(), kNoWindow, TwipsScale(dpi, dpi)} {
        picture.look.font.points *= static_cast<float>(dpi) / 96.0f;
        view_ = CreateView(picture, parent_, context_);
    }
    QWidget& Widget() const { return view_->Widget(); }

private:
    QWidget parent_;
    ViewContext context_;
    ControlView* view_;
};

// The text of a caption or a status line fits its control: a button's text inside its
// contents, a label's whole text (a word-wrapped label's every line) inside the label.
std::string CheckFits(const QWidget& widget) {
    if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        if (text.width() > contents.width() || text.height() > contents.height())
            return "text " + std::to_string(text.width()) + "x" + std::to_string(text.height()) +
                   " in " + std::to_string(contents.width()) + "x" +
                   std::to_string(contents.height());
        return {};
    }
    const auto& label = dynamic_cast<const QLabel&>(widget);
    const int needed =
        label.wordWrap() ? label.heightForWidth(label.width()) : label.sizeHint().height();
    if (needed > label.height())
        return "needs " + std::to_string(needed) + " pixels of height, has " +
               std::to_string(label.height());
    if (!label.wordWrap() && label.sizeHint().width() > label.width())
        return "needs " + std::to_string(label.sizeHint().width()) + " pixels of width, has " +
               std::to_string(label.width());
    return {};
}

std::string TextOf(const ControlPicture& picture) {
    if (const auto* text = std::get_if<TextShown>(&picture.state.shown))
        return text->text;
    return picture.look.caption;
}

TEST(DesktopLook, EveryCaptionAndTheLongestStatusLinesFitAt96And144Dpi) {
    GuiProgram gui(OneFile);
    Program& program = gui.TheProgram();
    Start& start = program.Main();
    // The layout at the smallest factor it is made for, the window's height at its design size
    // less its title bar and menu bar.
    const float smallest = 0.85f;
    std::vector<ControlPicture> pictures;
    gui.Run([&] {
        start.UserResize(5100 * smallest, start.ClientWidth());
        for (Form* form : program.Forms())
            for (Control* control : form->Controls()) {
                const bool caption = control->Kind() == ControlKind::Button ||
                                     (control->Kind() == ControlKind::Label && !control->autoSize);
                if (control->Visible() && caption)
                    pictures.push_back(PictureOf(*control));
            }
    });
    // The longest lines: all of the most files a list shows selected, at the widest size
    // figure, and the free space of the largest drive, 16 EiB.
    const std::vector<std::pair<const Label*, std::string>> longest = {
        {&start.Label3, "9999 of 9999 files selected  (999.9 MB)"},
        {&start.Label5, "9999 of 9999 files selected  (999.9 MB)"},
        {&start.Label4, "Disk Free Space:  17592186044416 MB"},
        {&start.Label6, "Disk Free Space:  17592186044416 MB"},
    };
    for (const auto& [line, text] : longest)
        for (ControlPicture& picture : pictures)
            if (picture.control == line)
                picture.state.shown = TextShown{text};

    for (int dpi : {96, 144}) {
        for (const ControlPicture& picture : pictures) {
            ViewAtDpi view(gui, picture, dpi);
            EXPECT_EQ(CheckFits(view.Widget()), "")
                << picture.look.name << " at " << dpi << " DPI: \"" << TextOf(picture) << "\"";
        }
    }
}

} // namespace
} // namespace tavix::test
