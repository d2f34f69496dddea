/*
 * Computes every position afresh from the design geometry, so repeated resizes accumulate no
 * drift.
 */
#include "app/layout.h"

namespace tavix {

void ScaleLayout(const std::vector<LayoutEntry>& entries, float clientHeight) {
    const float f = clientHeight / kDesignHeight;
    for (const LayoutEntry& e : entries) {
        const Geometry& now = e.control->Bounds();
        // moveOnly outranks the fixed flags: a control with all three set keeps its current size,
        // not its design one.
        float width = e.moveOnly ? now.width : e.fixedWidth ? e.design.width : e.design.width * f;
        float height = e.moveOnly      ? now.height
                       : e.fixedHeight ? e.design.height
                                       : e.design.height * f;
        e.control->Move(e.design.left * f, e.design.top * f, width, height);
    }
}

} // namespace tavix
