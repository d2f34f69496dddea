/*
 * Turns the program's arguments into a CommandLine in one pass from left to right, and supplies
 * the texts for help and version. The first help, version or misuse found ends the pass and drops
 * any folder already read.
 */
#include "desktop/command_line.h"

namespace tavix {

namespace {

CommandLine Misuse(std::string problem) {
    return {CommandAction::Misuse, std::nullopt, std::move(problem)};
}

} // namespace

// For example, {"docs", "--help"} answers Help, while {"--", "-x"} answers Run with the folder
// "-x".
CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    bool options = true;
    for (const std::string& argument : arguments) {
        if (options && argument == "--") {
            // Only the first "--" is consumed; a second one is taken as a folder name.
            options = false;
        } else if (options && (argument == "--help" || argument == "-h")) {
            return {CommandAction::Help, std::nullopt, ""};
        } else if (options && argument == "--version") {
            return {CommandAction::Version, std::nullopt, ""};
        } else if (options && argument.size() > 1 && argument[0] == '-') {
            // A lone "-" fails the length test above and is taken as a folder.
            return Misuse("unknown option '" + argument + "'");
        } else if (line.folder) {
            return Misuse("one folder only: '" + argument + "' is a second one");
        } else {
            line.folder = argument;
        }
    }
    return line;
}

std::string HelpText() {
    return "Usage: tavix [FOLDER]\n"
           "Two folders side by side: copy, move, rename and delete files between them.\n"
           "\n"
           "The Source pane opens FOLDER, or the current directory when none is given; the\n"
           "Destination pane opens the current directory.\n"
           "\n"
           "  -h, --help     print this help and exit\n"
           "      --version  print the version and exit\n"
           "\n"
           "The keys, the drive letters and the files Tavix writes: man tavix\n";
}

std::string VersionText() {
    // TAVIX_VERSION must be a string literal, since it is joined to its neighbours at compile
    // time.
    return "tavix " TAVIX_VERSION "\n";
}

} // namespace tavix
