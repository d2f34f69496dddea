// tavix-scenario: runs scenario files against the headless program (see driver.h).

#include "scenario/driver.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
    // A write beyond the file-size limit (ulimit -f) must fail as a full disk does, so that the
    // copy reports it and leaves nothing partial; the signal the kernel sends with it would
    // otherwise end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    return tavix::scenario::RunDriver(args, std::cout, std::cerr);
}
