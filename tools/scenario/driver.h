#pragma once
// The command line of tavix-scenario: `tavix-scenario [--check] FILE...`.
//
// Exit status: 0 when every file ran (and with --check, printed what it expects); 1 when a
// file's output differs from its expectation lines or a run stopped (a dialog without an
// answer, a statement that could not be carried out); 2 when a statement cannot be parsed or
// a file cannot be read.

#include <iosfwd>
#include <string>
#include <vector>

namespace tavix::scenario {

int RunDriver(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tavix::scenario
