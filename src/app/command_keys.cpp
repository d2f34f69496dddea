#include "app/command_keys.h"

#include "app/start.h"
#include "controls/keys.h"

#include <array>
#include <string_view>

namespace tavix {

namespace {

// The button or menu item each key presses, for either pane.
struct CommandKey {
    int keyCode;
    std::string_view source;
    std::string_view destination;
};

constexpr std::array<CommandKey, 5> kCommandKeys = {{
    {kKeyF5, "Command2", "dcopyfile"},
    {kKeyF6, "Command1", "dmovefile"},
    {kKeyF8, "Command4", "Command6"},
    {kKeyF2, "Command5", "Command7"},
    {kKeyF7, "Command9", "Command9"},
}};

bool OfPane(const Pane& pane, const Control* control) {
    return control == &pane.drive || control == &pane.dir || control == &pane.pattern ||
           control == &pane.files;
}

// Presses a button or a menu item of the main window, as the user would.
void Press(Start& start, std::string_view name) {
    if (MenuItem* item = start.FindMenu(name)) {
        item->UserClick();
        return;
    }
    if (auto* button = dynamic_cast<Button*>(start.FindControl(name)))
        button->UserClick();
}

} // namespace

void BindCommandKeys(Start& start) {
    for (const CommandKey& key : kCommandKeys)
        start.commandKeys.push_back(key.keyCode);
    start.KeyDown = [&start](const Control* focused, int keyCode, int shift) {
        if (shift != 0)
            return;
        const bool destination = OfPane(start.Destination(), focused);
        for (const CommandKey& key : kCommandKeys)
            if (key.keyCode == keyCode)
                Press(start, destination ? key.destination : key.source);
    };
}

} // namespace tavix
