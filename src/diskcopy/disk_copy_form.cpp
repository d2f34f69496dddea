#include "diskcopy/disk_copy_form.h"

#include <initializer_list>
#include <string>

namespace tavix {

namespace {
constexpr char kNoDrive = 0;
} // namespace

Form3::Form3(FileSystem& fs, Dialogs& dialogs, Start& start)
    : Form("Form3", "Disk Copy"), fs_(fs), dialogs_(dialogs), start_(start),
      Label1("Label1", "Note:  This procedure does not copy the disk sector by sector.  Rather, "
                       "it will copy the file structure into a temporary directory and then "
                       "recopy  it back to the disk drive.") {
    window = {2040, 1620, 6660, 3330};
    minButton = true;
    maxButton = false;
    DeclareControls();

    Load = [this] { OnLoad(); };
    Command1.Click = [this] { CopyDisk(); };
    Command2.Click = [this] { Exit(); };
}

void Form3::DeclareControls() {
    Declare(Label1).Move(120, 120, 6495, 975);
    Declare(Label2).Move(120, 1200, 2175, 735);
    Declare(List1).Move(2400, 1320, 855, 645);
    Declare(Label4).Move(3360, 1200, 3255, 975);
    Declare(Label3).Move(120, 2280, 2175, 495);
    Declare(List2).Move(2400, 2160, 855, 645);
    Declare(Command1).Move(3720, 2280, 1215, 495);
    Declare(Command2).Move(5160, 2280, 1215, 495);
    Declare(Drive1).Move(240, 2640, 1215, 315);
    Declare(Dir1).Move(3840, 720, 1575, 705);
    Declare(File1).Move(3960, 1560, 1575, 450);
    Declare(List3).Move(360, 1080, 1215, 450);
    for (Control* hidden : std::initializer_list<Control*>{&Drive1, &Dir1, &File1, &List3})
        hidden->SetVisible(false);

    Label1.font.points = 9.75f;
    Label1.wordWrap = true;
    for (Label* caption : {&Label2, &Label3}) {
        caption->font.points = 12;
        caption->foreground = kDarkRed;
        caption->wordWrap = true;
    }
    Label2.background = kLightGrey;
    Label4.font = FontSpec{"Courier New", 36, true, true};
    Label4.foreground = kDarkRed;
    Label4.background = kLightGrey;
    Label4.alignment = Alignment::Center;
    for (Button* button : {&Command1, &Command2})
        button->font.points = 9.75f;
    Command1.isDefault = true;
    Command2.isCancel = true;

    List1.tabIndex = 0;
    List2.tabIndex = 1;
    Command1.tabIndex = 2;
    Command2.tabIndex = 3;
}

void Form3::OnLoad() {
    // The drives may have changed since the program started; the dialog lists them as they are.
    Drive1.RefreshDrives();
    FillRemovableDrives(kNoDrive);
    List2.Clear();
    for (int copies = 1; copies <= 10; ++copies)
        List2.AddItem(std::to_string(copies));
    List2.SetListIndex(0);
}

void Form3::FillRemovableDrives(char keepLetter) {
    List1.Clear();
    int keep = 0;
    for (int i = 0; i < Drive1.ListCount(); ++i) {
        const std::string entry = Drive1.List(i);
        if (fs_.GetDriveType(entry) != kDriveRemovable)
            continue;
        if (Drive1.Info(i).letter == keepLetter)
            keep = List1.ListCount();
        List1.AddItem(entry);
    }
    if (List1.ListCount() > 0)
        List1.SetListIndex(keep);
}

void Form3::DrivesChanged() {
    // A dialog that is not loaded reads the drives afresh when it is next shown.
    if (!Loaded())
        return;
    Drive1.RefreshDrives();
    const int chosen = List1.ListIndex();
    // Entries begin with the drive's designator ("a:"), whose letter identifies the drive.
    FillRemovableDrives(chosen < 0 ? kNoDrive : List1.List(chosen).front());
}

void Form3::Exit() {
    dialogs_.Show(start_);
    dialogs_.Unload(*this);
}

} // namespace tavix
