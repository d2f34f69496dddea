/*
 * Stores output lines in the order they are added and quotes texts for them: a"b is printed as
 * "a""b", and characters without a special form pass through unchanged.
 */
#include "runtime/headless/transcript.h"

namespace tavix::headless {

void Transcript::Add(int statementLine, std::string text) {
    lines_.push_back({statementLine, std::move(text)});
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += "\"\"";
        else if (c == '\r')
            out += "<CR>";
        else if (c == '\n')
            out += "<LF>";
        else
            out += c;
    }
    out += '"';
    return out;
}

} // namespace tavix::headless
