// tavix-scenario: runs scenario files against the headless program (see driver.h).

#include "scenario/driver.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return tavix::scenario::RunDriver(args, std::cout, std::cerr);
}
