// The Tavix program as it runs on the desktop, with the probes that report to the benchmarks
// when its windows are painted (paint_probe.h) and how long they go unpainted while it works
// (gap_probe.h). The environment chooses which, if any, is installed.

#include "desktop/desktop.h"
#include "gap_probe.h"
#include "paint_probe.h"

int main(int argc, char* argv[]) {
    return tavix::RunDesktop(
        argc, argv,
        [](tavix::Program& program, tavix::QtRuntime& runtime, tavix::LinuxFileSystem& fs) {
            tavix::PaintProbe::InstallFromEnvironment(program, runtime, fs);
            tavix::GapProbe::InstallFromEnvironment(program, runtime, fs);
        });
}
