// CanvasScaler: how big the canvas's units are on this screen. With ScaleWithScreenSize the UI is
// designed for a reference resolution and grows or shrinks with the screen: matching the width
// (matchWidthOrHeight 0) keeps the reference width across the screen, matching the height (1)
// keeps the reference height; values between blend the two (on a log scale, so a screen twice as
// wide and half as tall scales by 1 at 0.5). Expand keeps the whole reference area on screen,
// Shrink fills the screen with it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public ComponentBase<CanvasScaler> {
public:
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1.0f;  // ConstantPixelSize: pixels per canvas unit
    Vector2 referenceResolution{1080, 1920};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;  // 0: width, 1: height

    // Pixels per canvas unit on a screen of that size.
    float ScaleFor(float screenWidth, float screenHeight) const;
};
