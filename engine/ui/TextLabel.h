// TextLabel: a line (or a few lines) of UI text. It holds what the label shows; the canvas lays it
// out and draws it.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// Where the text sits inside its rectangle.
enum class TextAlignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class TextLabel : public ComponentBase<TextLabel> {
public:
    std::string text;
    Color color = Color::white();
    float fontSize = 36.0f;  // canvas units (reference pixels)
    TextAlignment alignment = TextAlignment::MiddleCenter;
};
