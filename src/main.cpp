// Tavix: the two-pane file utility on the desktop.

#include "desktop/desktop.h"

int main(int argc, char* argv[]) {
    return tavix::RunDesktop(argc, argv);
}
