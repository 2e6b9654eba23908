// Button: a control that calls a bound method when it is clicked (pressed and let go over it).
// Scene files bind the call: {"Button": {"onClick": {"object": "Canvas", "component":
// "UIManager", "method": "OnClickRestart"}}}. The button takes the pointer through an Image on
// its object or below it; while held down it draws darker, and a button that is not interactable
// draws faded and ignores clicks.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/PointerEvents.h"

class Button : public ComponentBase<Button>, public IPointerDownHandler, public IPointerUpHandler,
               public IPointerClickHandler {
public:
    MethodBinding onClick;
    bool interactable = true;
    // Called after the binding, for code that builds its controls itself (tools, tests).
    std::function<void()> onClickInCode;

    bool pressed() const { return pressed_; }
    // What the image of a button multiplies its colour by, held down or not interactable.
    Color Tint() const;

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;
    void OnDisable() override { pressed_ = false; }

private:
    bool pressed_ = false;
};
