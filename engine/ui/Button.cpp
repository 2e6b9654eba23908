/*
 * Tracks whether a button is held, picks its tint from that, and on a click runs the bound call
 * and then the code callback.
 */
#include "engine/ui/Button.h"

#include "engine/core/Log.h"

Color Button::Tint() const {
    if (!interactable) return {1, 1, 1, 0.5f};
    if (pressed_) return {0.8f, 0.8f, 0.8f, 1};
    return Color::white();
}

void Button::OnPointerDown(PointerEventData&) { pressed_ = interactable; }

void Button::OnPointerUp(PointerEventData&) { pressed_ = false; }

void Button::OnPointerClick(PointerEventData&) {
    if (!interactable) return;
    // An unset binding is skipped silently; only a failed call warns.
    if (onClick && !onClick.Invoke())
        Debug::LogWarning("button '" + gameObject()->name + "': the object its click calls is gone or lacks " +
                          onClick.method);
    if (onClickInCode) onClickInCode();
}
