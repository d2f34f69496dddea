// The Tavix program as it runs on the desktop, with the probe that reports to the benchmarks
// when its windows are painted (paint_probe.h).

#include "desktop/desktop.h"
#include "paint_probe.h"

int main(int argc, char* argv[]) {
    return tavix::RunDesktop(argc, argv, tavix::PaintProbe::InstallFromEnvironment);
}
