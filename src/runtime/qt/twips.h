#pragma once
// Twips (1/1440 inch) to pixels and back, by the screen's logical resolution: the same one that
// turns the fonts' point sizes into pixels, so controls and their text keep the proportions
// the forms were designed with.

#include "controls/control.h"

#include <QRect>

namespace tavix {

class TwipsScale {
public:
    // The primary screen's logical resolution.
    TwipsScale();
    TwipsScale(double dpiX, double dpiY) : dpiX_(dpiX), dpiY_(dpiY) {}

    // The same scale made smaller (or larger) by a factor.
    TwipsScale Scaled(double factor) const { return {dpiX_ * factor, dpiY_ * factor}; }

    int XPixels(float twips) const;
    int YPixels(float twips) const;
    float XTwips(int pixels) const;
    float YTwips(int pixels) const;
    QRect Rect(const Geometry& g) const;

private:
    double dpiX_;
    double dpiY_;
};

} // namespace tavix
