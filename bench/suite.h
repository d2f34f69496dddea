#pragma once
// The side-by-side benchmark: each work done by Tavix and by coreutils on the same data in the
// same run, interleaved, and one table of the ratios of the medians.

#include <string>

namespace tavix::bench {

struct SuiteOptions {
    std::string self;        // this program, which runs the Tavix side of each work
    std::string c;           // host folder of drive c:, holding the generated data folders
    std::string d;           // host folder of drive d:, for moves across file systems
    std::string crossNote;   // what the table says about the move when c: and d: are not two
                             // file systems made for the run; empty when they are
    std::string window;      // the tavix program for the window rows; empty: not measured
    std::string windowNote;  // why the window rows are not measured, when they are not
    int runs = 7;            // timed runs of each side of each work (after one warm-up)
    std::string only;        // when not empty, only the works whose name contains it
    std::string reflink;     // host folder of an XFS with reflinks, for the reflink rows; empty:
    std::string reflinkNote; // not measured, and this says why
};

// Prints the table to standard output and progress to standard error. Returns 0 when every
// work ran (whether its target was met or not), 1 when one of them failed.
int RunSuite(const SuiteOptions& options);

} // namespace tavix::bench
