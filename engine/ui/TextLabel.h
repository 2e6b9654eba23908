// TextLabel: a line (or a few lines) of UI text. It holds what the label shows; the canvas lays it
// out and draws it.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/LiveList.h"

// Where the text sits inside its rectangle.
enum class TextAlignment { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class TextLabel : public ComponentBase<TextLabel> {
public:
    std::string text;
    Color color = Color::white();
    float fontSize = 36.0f;  // canvas units (reference pixels)
    TextAlignment alignment = TextAlignment::MiddleCenter;

    // The labels that are live now (in no particular order), so drawing never walks the scene.
    static const std::vector<TextLabel*>& Live() { return List().items(); }
    LiveSlot liveSlot;
    void OnEnable() override { List().Add(this, liveSlot); }
    void OnDisable() override {
        if (liveSlot.index >= 0) List().Remove(liveSlot, &TextLabel::liveSlot);
    }
    ~TextLabel() override {
        if (liveSlot.index >= 0) List().Remove(liveSlot, &TextLabel::liveSlot);  // a listed one goes before the list does
    }

private:
    static LiveList<TextLabel>& List();  // the UI system's (UiSystem.cpp)
};

// Where a label's text sits against its anchor point: (0, 0) lower left to (1, 1) upper right.
inline Vector2 AlignmentPivot(TextAlignment a) {
    switch (a) {
        case TextAlignment::UpperLeft: return {0, 1};
        case TextAlignment::UpperCenter: return {0.5f, 1};
        case TextAlignment::UpperRight: return {1, 1};
        case TextAlignment::MiddleLeft: return {0, 0.5f};
        case TextAlignment::MiddleCenter: return {0.5f, 0.5f};
        case TextAlignment::MiddleRight: return {1, 0.5f};
        case TextAlignment::LowerLeft: return {0, 0};
        case TextAlignment::LowerCenter: return {0.5f, 0};
        case TextAlignment::LowerRight: return {1, 0};
    }
    return {0.5f, 0.5f};
}
