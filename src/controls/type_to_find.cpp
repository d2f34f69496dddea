#include "controls/type_to_find.h"

#include "text/text.h"

#include <string_view>

namespace tavix {

namespace {

// The character of a code as the names hold it: a code above 127 is the Latin-1 character,
// which a name holds in UTF-8.
std::string CharacterOf(int charCode) {
    if (charCode < 0x80)
        return std::string(1, static_cast<char>(charCode));
    return {static_cast<char>(0xC0 | (charCode >> 6)), static_cast<char>(0x80 | (charCode & 0x3F))};
}

// The first character of a name, all of its UTF-8 bytes.
std::string_view FirstCharacter(std::string_view name) {
    if (name.empty())
        return name;
    const auto lead = static_cast<unsigned char>(name[0]);
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return name.substr(0, length);
}

} // namespace

std::optional<int> NextEntryStartingWith(int charCode, int from, int first, int last,
                                         const std::function<std::string(int)>& nameOf) {
    if (charCode <= 32 || charCode == 127 || charCode > 255 || last < first)
        return std::nullopt;
    const std::string wanted = FoldCase(CharacterOf(charCode));
    const int count = last - first + 1;
    const int start = from < first || from > last ? first - 1 : from;
    for (int step = 1; step <= count; ++step) {
        const int entry = first + (start - first + step) % count;
        if (FoldCase(FirstCharacter(nameOf(entry))) == wanted)
            return entry;
    }
    return std::nullopt;
}

} // namespace tavix
