#include "rename/series_rename.h"

#include "app/start.h"
#include "rename/rename_loop.h"
#include "services/error.h"
#include "text/folder_paths.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tavix {

namespace {

constexpr std::string_view kSeriesTitle = "Series";

// The series counts in 16 bits, so 32767 is the last number a file can get.
constexpr int kFirstNumber = std::numeric_limits<std::int16_t>::min();
constexpr int kLastNumber = std::numeric_limits<std::int16_t>::max();

// Asks for the root name until the answer holds no period. Empty means the user gave up.
std::string AskRootName(Dialogs& ui) {
    for (;;) {
        std::string answer = ui.InputBox(
            "Enter the root name.  Do not include extension.  See notes menu before proceeding.",
            kSeriesTitle, "Series");
        if (answer.find('.') == std::string::npos)
            return answer;
        ui.MessageBox("Your rootname may not have a period.  Please use another name.",
                      MessageStyle::OkInformation, kErrorTitle);
    }
}

// The starting number as the user may write it: decimal digits with an optional "-" or "+"
// in front, and blanks (spaces, tabs) before and after, which are easily typed by accident.
// A fraction ("1.5"), an exponent ("1e2"), hexadecimal ("&H10", "0x10"), a blank inside the
// number ("- 5", "1 000") or a value outside -32768 to 32767 is no starting number.
std::optional<int> ParseStartingNumber(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // from_chars takes a "-" but no "+", so a "+" before a digit is dropped here.
    if (text.size() > 1 && text.front() == '+' && text[1] >= '0' && text[1] <= '9')
        text.remove_prefix(1);
    int value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value);
    if (error != std::errc() || end != last)
        return std::nullopt;
    if (value < kFirstNumber || value > kLastNumber)
        return std::nullopt;
    return value;
}

// Asks for the starting number until the answer is one. Empty means the user gave up.
std::optional<int> AskStartingNumber(Dialogs& ui) {
    for (;;) {
        const std::string answer = ui.InputBox("Enter the starting number", kSeriesTitle, "1");
        if (answer.empty())
            return std::nullopt;
        if (const std::optional<int> number = ParseStartingNumber(answer))
            return number;
        ui.MessageBox("That is an invalid number", MessageStyle::OkInformation, kErrorTitle);
    }
}

// The part of a name from its first "." to its end: archive.tar.gz gives .tar.gz, README
// gives nothing.
std::string_view ExtensionOf(std::string_view name) {
    const std::size_t dot = name.find('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

} // namespace

// Phases: the root name, the starting number (each asked again until acceptable, an empty
// answer ends the command), then one rename per selected file, then both lists re-read.
void RenameSeries(Start& start, Pane& pane) {
    Dialogs& ui = start.Ui();
    const std::string root = AskRootName(ui);
    if (root.empty())
        return;
    const std::optional<int> startingNumber = AskStartingNumber(ui);
    if (!startingNumber)
        return;

    // The number the next file gets. It moves on before each rename, so a failed rename uses
    // its number up as well; once the file numbered 32767 is done it stands one past the last
    // number.
    int counter = *startingNumber;
    const LoopEnd end = ForEachSelectedEntry(pane.files, [&](const std::string& name) {
        // A 16-bit counter would wrap round to -32768 here and the series would go on with
        // negative numbers, onto names it may have handed out before. It stops instead: the
        // files renamed so far keep their new names, the others keep theirs, and the lists are
        // re-read as after the last file, so that they show what is on disk.
        if (counter > kLastNumber) {
            ui.MessageBox("The series cannot be numbered past 32767.  The remaining files "
                          "keep their names.",
                          MessageStyle::OkInformation, kErrorTitle);
            return LoopStep::Finish;
        }
        const std::string newName = root + std::to_string(counter) + std::string(ExtensionOf(name));
        ++counter;
        const bool hourglass = !pane.AtRoot();
        if (hourglass)
            ui.SetPointer(Pointer::Hourglass);
        LoopStep step = LoopStep::Next;
        try {
            start.Fs().Rename(pane.PathOf(name), PathInFolder(pane.Folder(), newName));
        } catch (const Error&) {
            // The file system never replaces an existing file here, in any letter case, so a
            // series that runs onto a name already in the folder leaves that file alone; a root
            // name holding a separator would number the files into another folder and is
            // refused for each of them.
            step = AskAfterFailedRename(ui, name);
        }
        if (hourglass)
            ui.SetPointer(Pointer::Default);
        return step;
    });
    // Cancel in the error box leaves the lists as they were, showing the former names.
    if (end == LoopEnd::Aborted)
        return;
    start.File1.Refresh();
    start.File2.Refresh();
}

} // namespace tavix
