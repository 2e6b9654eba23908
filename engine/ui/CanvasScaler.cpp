/*
 * Turns a screen size into pixels per canvas unit, falling back to 1 for sizes or factors that are
 * not positive.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

float CanvasScaler::ScaleFor(float w, float h) const {
    if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1.0f;
    const float sx = w / referenceResolution.x, sy = h / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: return std::min(sx, sy);
        case ScreenMatchMode::Shrink: return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight: break;
    }
    const float match = Mathf::Clamp01(matchWidthOrHeight);
    // Averaging logarithms gives a geometric blend: ratios 4 and 1 at match 0.5 give exp2(1) = 2,
    // not 2.5.
    return std::exp2(Mathf::LerpUnclamped(std::log2(sx), std::log2(sy), match));
}
