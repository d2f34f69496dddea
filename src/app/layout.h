#pragma once
// The main window's layout: every control scaled by one factor taken from the client area's
// height, so the panes, buttons and status lines keep their proportions at any window size.

#include "controls/control.h"

#include <vector>

namespace tavix {

struct LayoutEntry {
    Control* control;
    Geometry design;
    bool fixedWidth = false;
    bool fixedHeight = false;
    bool moveOnly = false; // the size is left as it is (the drive selectors)
};

// The outer design height that the factor is taken against.
inline constexpr float kDesignHeight = 5100.0f;

// Moves and sizes each control, in the order given, by f = clientHeight / 5100 in single
// precision; fixed measures keep their design value. Fonts are not touched.
void ScaleLayout(const std::vector<LayoutEntry>& entries, float clientHeight);

} // namespace tavix
