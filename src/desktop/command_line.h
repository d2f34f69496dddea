#pragma once
// The command line of the tavix program: `tavix [FOLDER]`, `--help`, `--version`. Qt reads none
// of it, so that a folder's name is never taken for one of Qt's own options.

#include <optional>
#include <string>
#include <vector>

namespace tavix {

enum class CommandAction { Run, Help, Version, Misuse };

struct CommandLine {
    CommandAction action = CommandAction::Run;
    // Run: the folder the Source pane opens, as the user wrote it; none for the current directory.
    std::optional<std::string> folder;
    // Misuse: what is wrong, for standard error.
    std::string problem;
};

// The arguments after the program's name. "--" ends the options, so that a folder whose name
// begins with "-" can be named.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// What --help and --version print.
std::string HelpText();
std::string VersionText();

} // namespace tavix
