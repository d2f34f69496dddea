#include "app/start.h"

#include "app/command_keys.h"
#include "app/layout.h"
#include "app/status_lines.h"
#include "services/error.h"

#include <stdexcept>

namespace tavix {

namespace {

// The design geometry of every visible control, in the order the layout moves them.
struct Design {
    Geometry g;
    bool fixedWidth = false;
    bool fixedHeight = false;
    // Wins over the two flags above: ScaleLayout tests it first, and then keeps the present size
    // instead of the design size.
    bool moveOnly = false;
};

} // namespace

// The formatter would line the two panes' members up as a table of columns.
// clang-format off
Start::Start(FileSystem& fs, Dialogs& dialogs)
    : Form("Start", "Tavix 1.0"), fs_(fs), dialogs_(dialogs),
      source_{Side::Source, Drive1, Dir1, Text1, File1, Label3, Label4, smem, sfreespace,
              kSourceMbPicture},
      destination_{Side::Destination, Drive2, Dir2, Text2, File2, Label5, Label6, dmem,
                   dfreespace, kDestinationMbPicture} {
    // clang-format on
    window = {1485, 1680, 7410, 5100};
    minButton = true;
    maxButton = true;
    background = kLightGrey;
    DeclareControls();
    DeclareMenus();
    BindNavigation(source_);
    BindNavigation(destination_);

    Load = [this] { OnLoad(); };
    Command3.Click = [this] { dialogs_.End(); };
    Command3.endsProgram = true;
    Item("Exit").Click = [this] { dialogs_.End(); };
    Item("Exit").endsProgram = true;
    Item("hidden").Click = [this] { ToggleSystemFiles(); };
    BindCommandKeys(*this);
}

void Start::DeclareControls() {
    FontSpec bigRed{"MS Sans Serif", 12, true, false};
    FontSpec bold{"MS Sans Serif", 9.75f, true, true};
    const std::vector<std::pair<Control*, Design>> table = {
        {&Label1, {{1275, 0, 885, 300}}},
        {&Label2, {{4395, 0, 1410, 300}}},
        {&Drive1, {{120, 240, 1455, 315}, true, true, true}},
        {&Drive2, {{3480, 240, 1455, 315}, true, true, true}},
        {&Dir1, {{120, 600, 2895, 1380}}},
        {&Dir2, {{3480, 600, 2895, 1380}}},
        {&Command9, {{6360, 600, 975, 375}}},
        {&Text1, {{120, 2040, 2415, 285}, false, true}},
        {&Text2, {{3480, 2040, 2415, 285}, false, true}},
        {&File1, {{120, 2400, 2895, 1620}}},
        {&File2, {{3480, 2400, 2895, 1620}}},
        {&Command2, {{120, 4080, 975, 420}}},
        {&Command4, {{1200, 4080, 975, 375}}},
        {&Command5, {{2280, 4080, 855, 375}}},
        {&Command1, {{3480, 4080, 975, 420}}},
        {&Command6, {{4560, 4080, 735, 375}}},
        {&Command7, {{5400, 4080, 855, 375}}},
        {&Label3, {{120, 4560, 2895, 255}, false, true}},
        {&Label4, {{120, 4800, 2895, 255}, false, true}},
        {&Label5, {{3480, 4560, 2895, 255}, false, true}},
        {&Label6, {{3480, 4800, 2895, 255}, false, true}},
        {&Label7, {{6480, 2760, 855, 1335}, true, true}},
        {&Command8, {{6600, 4200, 735, 375}}},
        {&Command3, {{6600, 4680, 735, 375}}},
    };
    std::vector<LayoutEntry> layout;
    for (const auto& [control, design] : table) {
        Declare(*control);
        control->Move(design.g);
        layout.push_back(
            {control, design.g, design.fixedWidth, design.fixedHeight, design.moveOnly});
    }
    for (Control* hidden : std::initializer_list<Control*>{&List1, &Dir3, &File3}) {
        Declare(*hidden);
        hidden->SetVisible(false);
    }
    List1.Move(6720, 240, 375, 300);
    Dir3.Move(6720, 960, 375, 300);
    File3.Move(6600, 1320, 255, 300);

    for (Label* title : {&Label1, &Label2}) {
        title->font = bigRed;
        title->foreground = kDarkRed;
        title->autoSize = true;
    }
    Drive1.background = kWhite;
    for (Label* line : {&Label3, &Label4, &Label5, &Label6}) {
        line->border = true;
        line->background = kLightGrey;
    }
    Command2.font = bold;
    Command1.font = bold;
    Label7.foreground = kDarkRed;
    Label7.wordWrap = true;

    const std::vector<Control*> tabOrder = {&Dir1,     &Drive1,   &Text1,    &File1,    &Drive2,
                                            &Dir2,     &Text2,    &File2,    &Command2, &Command1,
                                            &Command4, &Command5, &Command6, &Command7, &Command9,
                                            &Command3, &Command8};
    for (std::size_t i = 0; i < tabOrder.size(); ++i)
        tabOrder[i]->tabIndex = static_cast<int>(i);

    Resize = [this, layout] { ScaleLayout(layout, ClientHeight()); };
}

// The first argument is the key that Item looks up, the second the visible text. Renaming a key
// here means changing its lookups too, such as "sopen" and "dopen" in BindOpenFile, or binding
// throws.
void Start::DeclareMenus() {
    MenuItem& source = AddMenu("smenu", "&Source");
    source.Add("sopen", "&Open File");
    MenuItem& scopy = source.Add("scopymenu", "&Copy to destination");
    scopy.Add("scopyfile", "File(s)", "Ctrl+C");
    scopy.Add("scopyfolder", "Folder");
    MenuItem& smove = source.Add("smovemenu", "&Move to destination");
    smove.Add("smovefile", "File(s)", "Ctrl+M");
    smove.Add("smovefolder", "Folder");
    MenuItem& sdelete = source.Add("sdeletemenu", "&Delete");
    sdelete.Add("sdelete", "File(s)", "Ctrl+X");
    sdelete.Add("sdeletefolder", "Folder");
    // Unlike "sdeletemenu", this key names the submenu itself; the rename commands are the three
    // entries under it, whereas "sdelete" is already the command for files.
    MenuItem& srename = source.Add("srename", "Rename");
    srename.Add("srfiles", "Files");
    srename.Add("srseries", "Series");
    srename.Add("srfolder", "Folder");

    AddMenu("Blank", "");

    MenuItem& dest = AddMenu("dmenu", "&Destination");
    dest.Add("dopen", "&Open File");
    MenuItem& dcopy = dest.Add("dcopymenu", "&Copy to source");
    // The file commands of this menu carry no shortcut; Ctrl+C, Ctrl+M and Ctrl+X belong to the
    // Source entries.
    dcopy.Add("dcopyfile", "File(s)");
    dcopy.Add("dcopyfolder", "Folder");
    MenuItem& dmove = dest.Add("dmovemenu", "&Move to source");
    dmove.Add("dmovefile", "File(s)");
    dmove.Add("dmovefolder", "Folder");
    MenuItem& ddelete = dest.Add("ddeletemenu", "&Delete");
    ddelete.Add("ddelete", "File(s)");
    ddelete.Add("ddeletefolder", "Folder");
    MenuItem& drename = dest.Add("drename", "Rename");
    drename.Add("drfiles", "Files");
    drename.Add("drseries", "Series");
    drename.Add("drfolder", "Folder");
    dest.Add("dnew", "&New Folder");

    AddMenu("blank2", "");
    AddMenu("Options", "&Options").Add("hidden", "System Files");
    AddMenu("blank3", "");
    AddMenu("diskcopymenu", "Disk &Copy").Add("diskcopy", "Disk Copy");
    AddMenu("Blank4", "");
    MenuItem& notes = AddMenu("Notes", "&Notes");
    notes.Add("NandS", "Notes and suggestions");
    notes.Add("About", "&About");
    AddMenu("Blank5", "");
    AddMenu("exitmenu", "E&xit").Add("Exit", "Exit", "Ctrl+Q");
}

MenuItem& Start::Item(std::string_view name) const {
    MenuItem* item = FindMenu(name);
    if (item == nullptr)
        throw std::out_of_range("no menu item " + std::string(name));
    return *item;
}

void Start::BindNavigation(Pane& pane) {
    // A new drive: open its directory (whose Change runs at once, below), then its free space.
    pane.drive.Change = [this, &pane] {
        try {
            pane.dir.SetPath(pane.drive.Drive());
            ShowFreeSpace(pane, fs_);
        } catch (const Error&) {
            dialogs_.MessageBox("Error reading drive", MessageStyle::OkInformation, kErrorTitle);
            // Back to the drive of the folder the list still shows; that raises Change again.
            pane.drive.SetDrive(pane.dir.Path());
        }
    };
    // A new folder: the file list follows, the pattern goes back to "*.*", the selection line
    // is recomputed, and so is the free space, since a folder of a drive may lie on another file
    // system mounted below its root. Nothing is undone on a failure: the directory list stays in
    // the new folder while the file list may still show the one before, which stays the pane's
    // folder.
    pane.dir.Change = [this, &pane] {
        try {
            pane.files.SetPath(pane.dir.Path());
            pane.pattern.SetText("*.*");
            ShowSelection(pane, fs_);
            ShowFreeSpace(pane, fs_);
        } catch (const Error&) {
            ShowCannotAccess();
        }
    };
    // A folder that cannot be opened, by a double click or by Enter, leaves the list where it
    // was; the pane goes on as before.
    pane.dir.OpenFailed = [this] { ShowCannotAccess(); };
    pane.dir.KeyPress = [this, &pane](int charCode) {
        if (charCode != kKeyEnter)
            return;
        try {
            pane.dir.SetPath(pane.dir.List(pane.dir.ListIndex()));
        } catch (const Error&) {
            ShowCannotAccess();
        }
    };
    // Every edit of the pattern re-filters the list; failures are ignored step by step.
    pane.pattern.Change = [this, &pane] {
        try {
            pane.files.SetPattern(pane.pattern.Text());
        } catch (const Error&) {
        }
        try {
            ShowSelection(pane, fs_);
        } catch (const Error&) {
        }
    };
    pane.files.Click = [this, &pane] { ShowClickedSelection(pane, fs_); };
}

void Start::OnLoad() {
    if (!startFolder_.empty())
        OpenStartFolder();
    ShowSelection(source_, fs_);
    ShowFreeSpace(source_, fs_);
    if (Dir1.Path() != Dir2.Path()) {
        ShowSelection(destination_, fs_);
        ShowFreeSpace(destination_, fs_);
        return;
    }
    // Both panes show the same folder, so the source's lines are the destination's.
    Label5.SetCaption(Label3.Caption());
    Label6.SetCaption(Label4.Caption());
    dfreespace = sfreespace;
}

void Start::ShowCannotAccess() {
    dialogs_.MessageBox("Cannot access directory.", MessageStyle::OkInformation, kErrorTitle);
}

void Start::OpenStartFolder() {
    // The list first, so that the drive selector finds its drive already open there.
    try {
        Dir1.SetPath(startFolder_);
        Drive1.SetDrive(Dir1.Path());
    } catch (const Error&) {
        // The pane stays at the current directory, as after any folder it cannot open.
        ShowCannotAccess();
    }
}

// The menu item's check mark is the only record of the setting. Both flags of both lists follow
// it, so hidden and system files appear and disappear together.
void Start::ToggleSystemFiles() {
    MenuItem& option = Item("hidden");
    option.SetChecked(!option.Checked());
    for (FileList* list : {&File1, &File2}) {
        list->SetHidden(option.Checked());
        list->SetSystem(option.Checked());
    }
    File1.Refresh();
    File2.Refresh();
    // Recounted after the refreshes, as the number and total of the listed files may have changed.
    ShowSelection(source_, fs_);
    ShowSelection(destination_, fs_);
}

void Start::CloseFileCommand(Pane& working, const std::function<void()>& onFailure) {
    // Only Error is caught; any other exception ends the sequence. The callback may run up to six
    // times, once for each failing step, and an exception thrown by the callback itself also skips
    // the steps that remain.
    auto step = [&](const std::function<void()>& action) {
        try {
            action();
        } catch (const Error&) {
            dialogs_.SetPointer(Pointer::Default);
            onFailure();
        }
    };
    // Lists come before lines: a name still listed after its file was moved or deleted would make
    // the length lookup in ShowSelection fail.
    step([&] { working.files.Refresh(); });
    step([&] { Counterpart(working).files.Refresh(); });
    // Covers the case where both refreshes succeeded and no failure has reset the pointer yet.
    dialogs_.SetPointer(Pointer::Default);
    step([&] { ShowSelection(source_, fs_); });
    step([&] { ShowSelection(destination_, fs_); });
    step([&] { ShowFreeSpace(source_, fs_); });
    step([&] { ShowFreeSpace(destination_, fs_); });
}

// Does not reread the file lists, so after a change on disk they must be refreshed first. When a
// step throws, the lines after it keep their former text.
void Start::RefreshStatusLines() {
    ShowSelection(source_, fs_);
    ShowSelection(destination_, fs_);
    ShowFreeSpace(source_, fs_);
    ShowFreeSpace(destination_, fs_);
}

} // namespace tavix
