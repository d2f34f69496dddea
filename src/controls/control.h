#pragma once
// The base of every toolkit-free control model: its declaration (name, kind, design rectangle,
// caption, font, colours, tab order) and the hook through which a view keeps in step.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tavix {

enum class ControlKind { DriveSelector, DirList, FileList, ListBox, TextBox, Label, Button };

// Measures in twips, as single-precision numbers like the original's.
struct Geometry {
    float left = 0, top = 0, width = 0, height = 0;
};

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

constexpr Rgb kLightGrey{192, 192, 192};
constexpr Rgb kDarkRed{192, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

struct FontSpec {
    std::string face = "MS Sans Serif";
    float points = 8.25f;
    bool bold = false;
    bool italic = false;
};

enum class Alignment { Left, Center };

// What changed in a model, so that a view redraws only that.
enum class ModelChange { Content, Selection, Focus, Caption, Geometry, Visibility, Checked };

class Control {
public:
    Control(std::string name, ControlKind kind) : name_(std::move(name)), kind_(kind) {}
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    ControlKind Kind() const { return kind_; }

    const Geometry& Bounds() const { return bounds_; }
    void Move(float left, float top, float width, float height);
    void Move(const Geometry& g) { Move(g.left, g.top, g.width, g.height); }

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    // Declaration: fixed at construction by the form, read by the views.
    FontSpec font;
    std::optional<Rgb> foreground; // the platform's default when empty
    std::optional<Rgb> background;
    bool border = false;   // a single border line
    bool autoSize = false; // sizes itself to its text (labels)
    bool wordWrap = false;
    Alignment alignment = Alignment::Left;
    int tabIndex = -1; // -1: not a tab stop
    // A Click of this control ends the program. A runtime that runs the program beside its
    // windows asks first, while a command works, whether to stop that work; the others need not
    // know it.
    bool endsProgram = false;

    // The view's hook: told after every change of state. Never an event of the program.
    void SetViewHook(std::function<void(ModelChange)> hook) { viewHook_ = std::move(hook); }

protected:
    void Notify(ModelChange change) const {
        if (viewHook_)
            viewHook_(change);
    }

private:
    std::string name_;
    ControlKind kind_;
    Geometry bounds_;
    bool visible_ = true;
    std::function<void(ModelChange)> viewHook_;
};

// An event of a control: the program's handler, run synchronously where the event is raised.
using Handler = std::function<void()>;

inline void Raise(const Handler& handler) {
    if (handler)
        handler();
}

} // namespace tavix
