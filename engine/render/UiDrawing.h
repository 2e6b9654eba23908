// What the renderer draws of the UI. The UI registers one UiDrawing at start-up (InstallUiSystem);
// the renderer asks it each frame for the texts that stand in the world and has it draw the
// canvases over everything. Without one a window shows the world alone. The renderer knows no UI
// component: only what is here.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

// A text placed in the world: it lies in the local x-y plane of `localToWorld`, read from its -z
// side; `size` is its height in those local units and `pivot` the point of its box at the origin.
struct WorldText {
    std::string_view text;  // valid until the frame is drawn
    Color color = Color::white();
    Vector2 pivot{0.5f, 0.5f};
    float size = 1.0f;
    Matrix4 localToWorld;
};

class UiDrawing {
public:
    virtual ~UiDrawing() = default;
    // This frame's texts in the world, in the order they are drawn (a later one covers an earlier).
    virtual void WorldTexts(std::vector<WorldText>& out) = 0;
    // Over the world and its texts, in screen pixels (origin bottom left), before overlay hooks.
    virtual void DrawOverlay() = 0;
};

// The UI's drawing, kept by the render lists so it lasts across windows and renderers; held
// weakly, so a UI system that goes takes its drawing with it.
void SetUiDrawing(const std::shared_ptr<UiDrawing>& drawing);
std::shared_ptr<UiDrawing> CurrentUiDrawing();
