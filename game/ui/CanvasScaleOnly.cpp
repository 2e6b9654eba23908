/*
 * Chooses which screen dimension drives the UI scale; without a canvas or scaler it changes
 * nothing.
 */
#include "game/ui/CanvasScaleOnly.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/CanvasScaler.h"

void CanvasScaleOnly::Awake() {
    Canvas* canvas = mainCanvas.get();
    CanvasScaler* scaler = canvas ? canvas->GetComponent<CanvasScaler>() : nullptr;
    if (!scaler) return;
    const float w = static_cast<float>(Input::screenWidth()), h = static_cast<float>(Input::screenHeight());
    // 1080x2400 gives 0.45 / 0.5625 = 0.8, so 0 (width); 1080x1920 gives exactly 1, so 1 (height).
    scaler->matchWidthOrHeight = (w / h) / targetaspect < 1.0f ? 0.0f : 1.0f;
}
