// Drawing texts and flat shapes: world-space texts (truck counters), screen texts and rectangles
// (the canvas). Calls made during a frame (or from a RenderSystem hook) are drawn in that frame's
// render step; without a renderer (headless runs) they do nothing, and MeasureText still works.
#pragma once

#include <string_view>

#include "engine/core/Math.h"

struct TextStyle {
    float size = 36.0f;  // em height: screen pixels, or local units in world space
    Color color = Color::white();
    // Which point of the text's box sits at the position: (0, 0) lower left, (0.5, 0.5) centre,
    // (1, 1) upper right.
    Vector2 pivot{0.5f, 0.5f};
};

// Width and height of the text's box at that size (lines included).
Vector2 MeasureText(std::string_view text, float size);

// Screen pixels, origin at the bottom left.
void DrawScreenText(std::string_view text, Vector2 position, const TextStyle& style);
void DrawScreenRect(Vector2 min, Vector2 max, Color color);

// In the local x-y plane of `localToWorld`, read from its -z side (a camera looking along the
// object's forward reads it left to right). Depth tested against the scene.
void DrawWorldText(std::string_view text, const Matrix4& localToWorld, const TextStyle& style);
