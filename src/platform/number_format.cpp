#include "platform/number_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tavix {

namespace {

// The decimal expansion of |value| with 70 digits after the point. Every value that can lie
// halfway at the roundings we make is written exactly at that length.
std::string Expansion(double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.70f", std::fabs(value));
    return buffer;
}

// Keeps `keep` characters of a digit text (a "." among them is skipped over), rounding half
// away from zero on the digit that follows; may grow by one digit at the front.
std::string RoundDigits(std::string digits, std::size_t keep) {
    bool up = keep < digits.size() && digits[keep] >= '5';
    if (keep < digits.size() && digits[keep] == '.')
        up = keep + 1 < digits.size() && digits[keep + 1] >= '5';
    digits.resize(keep);
    for (std::size_t k = digits.size(); up && k-- > 0;) {
        if (digits[k] == '.') continue;
        if (digits[k] == '9') {
            digits[k] = '0';
        } else {
            ++digits[k];
            up = false;
        }
    }
    if (up) digits.insert(digits.begin(), '1');
    return digits;
}

} // namespace

std::string FormatPicture(double value, std::string_view picture) {
    std::size_t firstPlace = picture.find_first_of("#0.");
    std::string prefix(picture.substr(0, firstPlace == std::string_view::npos ? picture.size()
                                                                                 : firstPlace));
    std::string_view places = picture.substr(prefix.size());
    std::size_t point = places.find('.');
    std::string_view whole = places.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : places.substr(point + 1);

    std::string expansion = Expansion(value);
    std::size_t dot = expansion.find('.');
    std::string rounded = RoundDigits(expansion, dot + 1 + fraction.size());
    dot = rounded.find('.');
    std::string intDigits = rounded.substr(0, dot);
    std::string fracDigits = rounded.substr(dot + 1);

    // Leading zeros go unless the picture asks for them with "0".
    std::size_t minWhole = 0;
    for (char c : whole) minWhole += c == '0';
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
    if (point != std::string_view::npos) text += "." + fracDigits;
    return text;
}

std::string PlainNumberText(double value) {
    if (!std::isfinite(value)) return "0";
    std::string expansion = Expansion(value);
    std::size_t first = expansion.find_first_not_of("0.");
    if (first == std::string::npos) return "0";
    // Keep 15 significant digits, counting only digits.
    std::size_t keep = first, digits = 0;
    while (keep < expansion.size() && digits < 15) {
        if (expansion[keep] != '.') ++digits;
        ++keep;
    }
    std::string rounded = RoundDigits(expansion, keep);
    std::size_t dot = rounded.find('.');
    if (dot == std::string::npos) {
        // Rounded before the point: the remaining places are zeros.
        std::size_t intLength = expansion.find('.');
        rounded.resize(intLength + (rounded.size() > keep ? 1 : 0), '0');
    } else {
        while (rounded.back() == '0') rounded.pop_back();
        if (rounded.back() == '.') rounded.pop_back();
    }
    std::size_t lead = 0;
    while (lead + 1 < rounded.size() && rounded[lead] == '0' && rounded[lead + 1] != '.') ++lead;
    rounded.erase(0, lead);
    if (rounded.empty() || rounded == "0") return "0";
    return (value < 0 ? "-" : "") + rounded;
}

std::string SingleText(float value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    return PlainNumberText(std::strtod(buffer, nullptr));
}

double ReadNumber(std::string_view text) {
    std::string s(text);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    return end == s.c_str() ? 0.0 : v;
}

} // namespace tavix
