#include "linux/placement_check.h"

namespace tavix {

bool PlacementCheck::ByPath() {
    // Once moved, it stays so for the scope: the poll that told it cleared the kernel's mark.
    if (!moved_)
        moved_ = watch_.Changed();
    return moved_;
}

void PlacementCheck::Reset() {
    static_cast<void>(watch_.Changed());
    moved_ = false;
}

} // namespace tavix
