#pragma once
// How a fuzz target reports a broken property: it names the property and shows the values
// involved, then aborts, which libFuzzer records as a crash and keeps the input that caused it.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace tavix::fuzz {

// A text with every byte outside printable ASCII written as \xNN, so that the report shows
// exactly what was compared.
inline std::string Shown(std::string_view text) {
    static constexpr std::string_view kHex = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7f && b != '\\' && b != '"') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out + "\"";
}

[[noreturn]] inline void Fail(const char* file, int line, const char* property,
                              const std::string& detail) {
    std::fprintf(stderr, "%s:%d: property broken: %s\n    %s\n", file, line, property,
                 detail.c_str());
    std::abort();
}

} // namespace tavix::fuzz

// The detail is only built when the property is broken.
#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition))                                                                          \
            ::tavix::fuzz::Fail(__FILE__, __LINE__, #condition, (detail));                         \
    } while (false)
