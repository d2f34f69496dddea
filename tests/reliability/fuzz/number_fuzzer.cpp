// Fuzzes the number formats of the status lines. The input's first byte picks a picture
// ("###.#", " ###.#", "0.00" or the input's tail) and a kind of value (any double, a byte
// count in kilobytes or megabytes, a sum of cents); the next eight bytes are the value.
//
// Every result must equal a reference built from the C library's correctly rounded printing,
// which rounds an exact tie to even: a tie (found on the exact decimal expansion) is instead
// cut off and counted up by one in its last place. The process runs in the locale of its
// environment, as the Qt runtime sets it at start; the formats must not depend on it.

#include "fuzz_check.h"
#include "text/number_format.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <optional>
#include <string>
#include <string_view>

namespace {

using tavix::fuzz::Shown;

// The reference prints and reads in the C locale whatever the process's locale is.
class CLocale {
public:
    CLocale() : previous_(uselocale(Locale())) {}
    ~CLocale() { uselocale(previous_); }
    CLocale(const CLocale&) = delete;
    CLocale& operator=(const CLocale&) = delete;

private:
    static locale_t Locale() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
        return c;
    }
    locale_t previous_;
};

std::string Printed(const char* format, int precision, double value) {
    CLocale c;
    int length = std::snprintf(nullptr, 0, format, precision, value);
    std::string out(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(out.data(), out.size(), format, precision, value);
    out.resize(static_cast<std::size_t>(length));
    return out;
}

double Read(const std::string& text) {
    CLocale c;
    return std::strtod(text.c_str(), nullptr);
}

bool Same(double a, double b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// The exact decimal expansion of a non-negative double (it never has more than 1074 digits
// after the point), as its digits and the place of the point among them.
struct Expansion {
    std::string digits;
    std::size_t point = 0;
};

Expansion ExactExpansion(double a) {
    std::string text = Printed("%.*f", 1100, a);
    Expansion e;
    e.point = text.find('.');
    e.digits = text.erase(e.point, 1);
    return e;
}

// Whether dropping the digits from `at` on leaves exactly one half of the last kept place.
bool HalfwayAt(const Expansion& e, std::size_t at) {
    if (at >= e.digits.size() || e.digits[at] != '5')
        return false;
    return e.digits.find_first_not_of('0', at + 1) == std::string::npos;
}

// One unit more in the last place of a digit string ("129" gives "130", "99" gives "100").
std::string PlusOne(std::string digits) {
    for (std::size_t k = digits.size(); k-- > 0;) {
        if (digits[k] != '9') {
            ++digits[k];
            return digits;
        }
        digits[k] = '0';
    }
    return "1" + digits;
}

// A picture of the form PREFIX [#0]* [. [#0]*], PREFIX free of "#", "0" and ".".
struct Picture {
    std::string prefix;
    std::string whole;
    bool point = false;
    std::string fraction;
};

std::optional<Picture> WellFormed(std::string_view text) {
    Picture p;
    std::size_t at = text.find_first_of("#0.");
    p.prefix = std::string(text.substr(0, at));
    if (at == std::string_view::npos)
        return p;
    std::string_view places = text.substr(at);
    std::size_t dot = places.find('.');
    p.whole = std::string(places.substr(0, dot));
    if (dot != std::string_view::npos) {
        p.point = true;
        p.fraction = std::string(places.substr(dot + 1));
    }
    if (p.whole.find_first_not_of("#0") != std::string::npos ||
        p.fraction.find_first_not_of("#0") != std::string::npos)
        return std::nullopt;
    return p;
}

std::string ReferencePicture(double value, const Picture& p) {
    if (!std::isfinite(value))
        value = 0;
    const double a = std::fabs(value);
    const std::size_t places = p.fraction.size();
    const Expansion exact = ExactExpansion(a);
    // The rounded value's digits, the last `places` of them after the point.
    std::string digits;
    if (HalfwayAt(exact, exact.point + places)) {
        digits = PlusOne(exact.digits.substr(0, exact.point + places));
    } else {
        digits = Printed("%.*f", static_cast<int>(places), a);
        if (places > 0)
            digits.erase(digits.find('.'), 1);
    }
    std::string whole = digits.substr(0, digits.size() - places);
    std::string fraction = digits.substr(digits.size() - places);

    std::size_t zeros = 0;
    for (char c : p.whole)
        zeros += c == '0';
    while (whole.size() > zeros && whole.front() == '0')
        whole.erase(0, 1);
    while (!fraction.empty() && p.fraction[fraction.size() - 1] == '#' && fraction.back() == '0')
        fraction.pop_back();
    const bool nonzero = (whole + fraction).find_first_not_of('0') != std::string::npos;
    return p.prefix + (value < 0 && nonzero ? "-" : "") + whole + (p.point ? "." + fraction : "");
}

std::string ReferencePlain(double value) {
    if (!std::isfinite(value) || value == 0)
        return "0";
    const Expansion exact = ExactExpansion(std::fabs(value));
    const std::size_t first = exact.digits.find_first_not_of('0');
    // Fifteen significant digits, the first of them at 10^exponent.
    std::string digits;
    int exponent = 0;
    if (HalfwayAt(exact, first + 15)) {
        digits = PlusOne(exact.digits.substr(first, 15));
        exponent = static_cast<int>(exact.point) - static_cast<int>(first) - 1;
        if (digits.size() > 15) {
            digits.pop_back();
            ++exponent;
        }
    } else {
        const std::string scientific = Printed("%.*e", 14, std::fabs(value)); // d.ddde+XX
        digits = scientific.substr(0, 1) + scientific.substr(2, 14);
        exponent = std::atoi(scientific.c_str() + scientific.find('e') + 1);
    }
    std::string text;
    if (exponent >= 14)
        text = digits + std::string(static_cast<std::size_t>(exponent - 14), '0');
    else if (exponent >= 0)
        text = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
               digits.substr(static_cast<std::size_t>(exponent) + 1);
    else
        text = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    return (value < 0 ? "-" : "") + text;
}

// What any picture, well formed or not, must give: its prefix, then a number text with the
// point exactly where the picture has one.
void CheckAnyPicture(double value, std::string_view picture, const std::string& text) {
    const std::string where = "FormatPicture(" + Printed("%.*g", 17, value) + ", " +
                              Shown(picture) + ") = " + Shown(text);
    std::size_t at = picture.find_first_of("#0.");
    std::string_view prefix = picture.substr(0, at);
    FUZZ_CHECK(std::string_view(text).substr(0, prefix.size()) == prefix, where);
    std::string_view number = std::string_view(text).substr(prefix.size());
    if (!number.empty() && number.front() == '-')
        number.remove_prefix(1);
    FUZZ_CHECK(number.find_first_not_of("0123456789.") == std::string_view::npos, where);
    const bool pictureHasPoint =
        at != std::string_view::npos && picture.find('.', at) != std::string_view::npos;
    FUZZ_CHECK(std::count(number.begin(), number.end(), '.') == (pictureHasPoint ? 1 : 0), where);
}

void CheckPicture(double value, std::string_view picture) {
    const std::string text = tavix::FormatPicture(value, picture);
    CheckAnyPicture(value, picture, text);
    if (std::optional<Picture> p = WellFormed(picture)) {
        const std::string expected = ReferencePicture(value, *p);
        FUZZ_CHECK(text == expected, "FormatPicture(" + Printed("%.*g", 17, value) + ", " +
                                         Shown(picture) + ") = " + Shown(text) + ", not " +
                                         Shown(expected));
        std::string number = text.substr(p->prefix.size());
        FUZZ_CHECK(Same(tavix::ReadNumber(number), Read(number)),
                   "ReadNumber(" + Shown(number) + ")");
    }
}

void CheckPlain(double value) {
    const std::string text = tavix::PlainNumberText(value);
    const std::string expected = ReferencePlain(value);
    FUZZ_CHECK(text == expected, "PlainNumberText(" + Printed("%.*g", 17, value) +
                                     ") = " + Shown(text) + ", not " + Shown(expected));
    FUZZ_CHECK(Same(tavix::ReadNumber(text), Read(text)), "ReadNumber(" + Shown(text) + ")");
}

void CheckSingle(float value) {
    const std::string text = tavix::SingleText(value);
    const std::string expected =
        std::isfinite(value) ? ReferencePlain(Read(Printed("%.*g", 7, static_cast<double>(value))))
                             : "0";
    FUZZ_CHECK(text == expected, "SingleText(" + Printed("%.*g", 9, static_cast<double>(value)) +
                                     ") = " + Shown(text) + ", not " + Shown(expected));
}

double ValueOf(unsigned kind, const std::uint8_t* bytes) {
    std::uint64_t bits;
    std::memcpy(&bits, bytes, sizeof bits);
    switch (kind) {
    case 0: {
        double value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    case 1:
        return static_cast<double>(bits) / 1024;
    case 2:
        return static_cast<double>(bits) / 1048576;
    default:
        return static_cast<double>(static_cast<std::int64_t>(bits)) / 100;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::setlocale(LC_ALL, "");
    std::fprintf(stderr, "number formats fuzzed with the decimal point \"%s\"\n",
                 std::localeconv()->decimal_point);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const unsigned mode = data[0];
    std::uint8_t bytes[8] = {};
    std::memcpy(bytes, data + 1, std::min<std::size_t>(size - 1, sizeof bytes));
    const std::size_t tailAt = std::min<std::size_t>(size, 1 + sizeof bytes);
    const std::string_view tail(reinterpret_cast<const char*>(data) + tailAt, size - tailAt);

    static constexpr std::string_view kPictures[] = {"###.#", " ###.#", "0.00"};
    const std::string_view picture = (mode & 3) < 3 ? kPictures[mode & 3] : tail;
    const double value = ValueOf((mode >> 2) & 3, bytes);

    CheckPicture(value, picture);
    CheckPlain(value);
    float single;
    std::memcpy(&single, bytes, sizeof single);
    CheckSingle(single);
    const std::string text(tail);
    FUZZ_CHECK(Same(tavix::ReadNumber(text), Read(text)), "ReadNumber(" + Shown(text) + ")");
    return 0;
}
