// tavix-bench: the benchmark data generator, one routine of the program over real folders, and
// the side-by-side suite that times both against coreutils. bench/run.sh puts them together.

#include "generator.h"
#include "routines.h"
#include "suite.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Picks one of four modes from the first argument: two that make data, the suite, or a single
// routine. The suite and routine modes share one flag loop, and the suite starts this same
// executable again in routine mode for each Tavix run, so a change to the routine flags must also
// suit the command line the suite builds. Usage errors and exceptions that reach main exit with 2.
void Usage() {
    std::fprintf(stderr,
                 "usage: tavix-bench gen DIR\n"
                 "       tavix-bench gen-million DIR\n"
                 "       tavix-bench -c CDIR [-d DDIR] [-a ADIR] ROUTINE ARGS...\n"
                 "       tavix-bench suite -c CDIR -d DDIR [--runs N] [--cross-note TEXT]\n"
                 "                   [--window TAVIX | --window-note TEXT] [--only TEXT]\n"
                 "                   [--reflink XFSDIR | --reflink-note TEXT]\n"
                 "Routines (paths are host paths under CDIR or DDIR, which stand for c: and "
                 "d:; ADIR stands for the removable a:):\n%s",
                 tavix::bench::RoutineUsage().c_str());
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    try {
        // A wrong argument count, such as `gen` alone, falls through to the routine branch and
        // ends in the usage text, since no -c was given.
        if (args.size() == 2 && args[0] == "gen") {
            tavix::bench::Generate(args[1]);
            tavix::bench::GenerateShapes(args[1]);
            return 0;
        }
        if (args.size() == 2 && args[0] == "gen-million") {
            tavix::bench::GenerateMillion(args[1]);
            return 0;
        }
        bool suite = !args.empty() && args[0] == "suite";
        tavix::bench::SuiteOptions options;
        // The suite spawns this path as the Tavix side of every comparison.
        options.self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::string disk;
        std::size_t i = suite ? 1 : 0;
        // Flags are taken in pairs up to the first word that is not a flag of this mode, and i
        // stays on that word. With `-c /x list /x/flat`, i stops at 2, on `list`.
        for (; i + 1 < args.size(); i += 2) {
            const std::string& flag = args[i];
            const std::string& value = args[i + 1];
            if (flag == "-c")
                options.c = value;
            else if (flag == "-d")
                options.d = value;
            else if (!suite && flag == "-a")
                disk = value;
            else if (suite && flag == "--runs")
                options.runs = std::atoi(value.c_str());
            else if (suite && flag == "--cross-note")
                options.crossNote = value;
            else if (suite && flag == "--window")
                options.window = value;
            else if (suite && flag == "--window-note")
                options.windowNote = value;
            else if (suite && flag == "--only")
                options.only = value;
            else if (suite && flag == "--reflink")
                options.reflink = value;
            else if (suite && flag == "--reflink-note")
                options.reflinkNote = value;
            else
                break;
        }
        if (suite) {
            // A leftover argument means an unknown flag or one without its value. A --runs value
            // that is not a number becomes 0 through atoi and is refused here too.
            if (i != args.size() || options.c.empty() || options.d.empty() || options.runs < 5) {
                Usage();
                return 2;
            }
            return tavix::bench::RunSuite(options);
        }
        // The bounds test must come before args[i] is read, as flags alone leave i at the end.
        if (options.c.empty() || i >= args.size() || !tavix::bench::IsRoutine(args[i])) {
            Usage();
            return 2;
        }
        std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
        return tavix::bench::RunRoutine({options.c, options.d, disk}, args[i], rest);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavix-bench: %s\n", e.what());
        return 2;
    }
}
