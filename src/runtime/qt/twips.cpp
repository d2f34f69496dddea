/*
 * Converts between twips and pixels with one resolution per axis, set at construction; only the
 * way to pixels rounds, so Rect works through XPixels and YPixels.
 */
#include "runtime/qt/twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace tavix {

namespace {
constexpr double kTwipsPerInch = 1440.0;
} // namespace

// 96 on both axes stands when Qt reports no primary screen.
TwipsScale::TwipsScale() : dpiX_(96), dpiY_(96) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        dpiX_ = screen->logicalDotsPerInchX();
        dpiY_ = screen->logicalDotsPerInchY();
    }
}

int TwipsScale::XPixels(float twips) const {
    return static_cast<int>(std::lround(twips * dpiX_ / kTwipsPerInch));
}

int TwipsScale::YPixels(float twips) const {
    return static_cast<int>(std::lround(twips * dpiY_ / kTwipsPerInch));
}

float TwipsScale::XTwips(int pixels) const {
    return static_cast<float>(pixels * kTwipsPerInch / dpiX_);
}

float TwipsScale::YTwips(int pixels) const {
    return static_cast<float>(pixels * kTwipsPerInch / dpiY_);
}

QRect TwipsScale::Rect(const Geometry& g) const {
    // Edges are rounded, not sizes, so that controls that touch in twips touch on the screen.
    int left = XPixels(g.left);
    int top = YPixels(g.top);
    // At 96 dpi, left 7 and width 22 give edges 0 and 2, so 2 pixels, though 22 twips alone round
    // to 1.
    return {left, top, XPixels(g.left + g.width) - left, YPixels(g.top + g.height) - top};
}

} // namespace tavix
