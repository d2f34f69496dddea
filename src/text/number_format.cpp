#include "text/number_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace tavix {

namespace {

// The exact decimal expansion of |value|, with at least `places` + 1 digits after the point.
// A double is a multiple of 2^(exponent - 53), whose expansion ends 53 - exponent digits after
// the point, so every rounding below is decided on the exact value. The C library's printing
// would write the point of the user's locale (a comma in many), which the Qt runtime sets.
std::string Expansion(double value, std::size_t places) {
    int exponent = 0;
    std::frexp(value, &exponent);
    const std::size_t exact = exponent < 53 ? static_cast<std::size_t>(53 - exponent) : 0;
    const std::size_t precision = std::max(exact, places + 1);
    std::string text(320 + precision, '\0');
    auto result = std::to_chars(text.data(), text.data() + text.size(), std::fabs(value),
                                std::chars_format::fixed, static_cast<int>(precision));
    text.resize(static_cast<std::size_t>(result.ptr - text.data()));
    return text;
}

// Keeps `keep` characters of a digit text (a "." among them is skipped over), rounding half
// away from zero on the digit that follows; may grow by one digit at the front.
std::string RoundDigits(std::string digits, std::size_t keep) {
    bool up = keep < digits.size() && digits[keep] >= '5';
    if (keep < digits.size() && digits[keep] == '.')
        up = keep + 1 < digits.size() && digits[keep + 1] >= '5';
    digits.resize(keep);
    for (std::size_t k = digits.size(); up && k-- > 0;) {
        if (digits[k] == '.')
            continue;
        if (digits[k] == '9') {
            digits[k] = '0';
        } else {
            ++digits[k];
            up = false;
        }
    }
    if (up)
        digits.insert(digits.begin(), '1');
    return digits;
}

} // namespace

std::string FormatPicture(double value, std::string_view picture) {
    // A value that is no number has no digits to round; it is written as zero, as
    // PlainNumberText writes it.
    if (!std::isfinite(value))
        value = 0;
    std::size_t firstPlace = picture.find_first_of("#0.");
    std::string prefix(
        picture.substr(0, firstPlace == std::string_view::npos ? picture.size() : firstPlace));
    std::string_view places = picture.substr(prefix.size());
    std::size_t point = places.find('.');
    std::string_view whole = places.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : places.substr(point + 1);

    std::string expansion = Expansion(value, fraction.size());
    std::size_t dot = expansion.find('.');
    std::string rounded = RoundDigits(expansion, dot + 1 + fraction.size());
    dot = rounded.find('.');
    std::string intDigits = rounded.substr(0, dot);
    std::string fracDigits = rounded.substr(dot + 1);

    // Leading zeros go unless the picture asks for them with "0".
    std::size_t minWhole = 0;
    for (char c : whole)
        minWhole += c == '0';
    std::size_t lead = 0;
    while (lead + 1 <= intDigits.size() && intDigits[lead] == '0' &&
           intDigits.size() - lead > minWhole)
        ++lead;
    intDigits.erase(0, lead);
    // Trailing zeros of "#" places go; "0" places keep theirs.
    std::size_t keepFrac = fracDigits.size();
    while (keepFrac > 0 && fraction[keepFrac - 1] == '#' && fracDigits[keepFrac - 1] == '0')
        --keepFrac;
    fracDigits.resize(keepFrac);

    bool negative = value < 0 && (intDigits.find_first_not_of('0') != std::string::npos ||
                                  fracDigits.find_first_not_of('0') != std::string::npos);
    std::string text = prefix + (negative ? "-" : "") + intDigits;
    if (point != std::string_view::npos)
        text += "." + fracDigits;
    return text;
}

std::string PlainNumberText(double value) {
    if (!std::isfinite(value))
        return "0";
    std::string expansion = Expansion(value, 0);
    std::size_t first = expansion.find_first_not_of("0.");
    if (first == std::string::npos)
        return "0";
    // Keep 15 significant digits, counting only digits.
    std::size_t keep = first, digits = 0;
    while (keep < expansion.size() && digits < 15) {
        if (expansion[keep] != '.')
            ++digits;
        ++keep;
    }
    std::string rounded = RoundDigits(expansion, keep);
    std::size_t dot = rounded.find('.');
    if (dot == std::string::npos) {
        // Rounded before the point: the remaining places are zeros.
        std::size_t intLength = expansion.find('.');
        rounded.resize(intLength + (rounded.size() > keep ? 1 : 0), '0');
    } else {
        while (rounded.back() == '0')
            rounded.pop_back();
        if (rounded.back() == '.')
            rounded.pop_back();
    }
    std::size_t lead = 0;
    while (lead + 1 < rounded.size() && rounded[lead] == '0' && rounded[lead + 1] != '.')
        ++lead;
    rounded.erase(0, lead);
    if (rounded.empty() || rounded == "0")
        return "0";
    return (value < 0 ? "-" : "") + rounded;
}

std::string SingleText(float value) {
    char buffer[64];
    auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 7);
    double rounded = 0;
    std::from_chars(buffer, written.ptr, rounded);
    return PlainNumberText(rounded);
}

double ReadNumber(std::string_view text) {
    // Number texts are written with a point whatever the user's locale says.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    std::string s(text);
    char* end = nullptr;
    double v = strtod_l(s.c_str(), &end, c);
    return end == s.c_str() ? 0.0 : v;
}

std::pair<std::string, std::string> FormatSize(double bytes, std::string_view mbPicture) {
    // Each step divides the figure the step before left, already rounded.
    std::string text = PlainNumberText(bytes);
    std::string unit = " bytes";
    double value = bytes;
    if (value > 1024) {
        text = FormatPicture(value / 1024, "###.#");
        unit = " KB";
        value = ReadNumber(text);
    }
    if (value > 1024) {
        text = FormatPicture(value / 1024, mbPicture);
        unit = " MB";
        value = ReadNumber(text);
    }
    if (value > 1024) {
        text = PlainNumberText(value / 1024);
        unit = " GB";
    }
    return {text, unit};
}

} // namespace tavix
