#include "controls/control.h"

namespace tavix {

void Control::Move(float left, float top, float width, float height) {
    Geometry next{left, top, width, height};
    if (next.left == bounds_.left && next.top == bounds_.top && next.width == bounds_.width &&
        next.height == bounds_.height)
        return;
    bounds_ = next;
    Notify(ModelChange::Geometry);
}

void Control::SetVisible(bool visible) {
    if (visible == visible_)
        return;
    visible_ = visible;
    Notify(ModelChange::Visibility);
}

} // namespace tavix
