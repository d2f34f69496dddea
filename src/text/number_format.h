#pragma once
// The number formats of the status lines. Every rounding rounds a value that lies exactly
// halfway away from zero (1500.25 at one decimal is 1500.3), the same for every pattern; the
// decision is taken on the exact binary value of the double, never on a shortened print of it.
// The texts are the same in every locale: the point is always ".".

#include <string>
#include <string_view>
#include <utility>

namespace tavix {

// Formats with a picture of the kind "###.#", " ###.#" or "0.00": literal characters before the
// first digit place are copied; "0" is a digit always written, "#" one written only when it is
// needed (no leading zeros, no trailing zeros after the point); the point is always written.
// So "###.#" gives "1." for 1.0, ".5" for 0.5 and "1500.3" for 1500.25; "0.00" gives "0.00".
std::string FormatPicture(double value, std::string_view picture);

// The shortest decimal text of a value with at most 15 significant digits: no thousands
// separators, no trailing zeros, no exponent (1234.5, 512, 0, 1.95361328125).
std::string PlainNumberText(double value);

// The text of a single-precision measure (a twip position): its value to 7 significant
// digits, then written as PlainNumberText writes it.
std::string SingleText(float value);

// Reads a number text back ("1.", " 1.5", "1234.50"); 0 for a text that holds no number.
double ReadNumber(std::string_view text);

// The number text and unit (" bytes", " KB", " MB", " GB") of a byte count, as the status lines
// and the progress window write sizes; the megabytes are written with `mbPicture`.
std::pair<std::string, std::string> FormatSize(double bytes, std::string_view mbPicture);

} // namespace tavix
