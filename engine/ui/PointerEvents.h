// What a press, a drag and a click tell the component they land on, and the interfaces a
// component implements to hear them. The event system (EventSystem.h) finds the receiver: from
// the object under the pointer up through its parents, the first live component that implements
// the interface for that event.
//
//   class Button : public ComponentBase<Button>, public IPointerClickHandler {
//       void OnPointerClick(PointerEventData& e) override { ... }
//   };
//
// A press goes to the topmost thing that takes the pointer: an image on a canvas marked as a
// raycast target, or, where no canvas element is hit, a screen area below every canvas
// (IScreenAreaTarget). Whatever is hit takes the press, even when nothing on it listens: a panel
// covering the screen keeps touches from what lies behind it.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

class GameObject;
class Component;

struct PointerEventData {
    int pointerId = 0;
    Vector2 position;       // screen pixels, origin bottom left
    Vector2 pressPosition;  // where the pointer went down
    Vector2 delta;          // movement since the previous event of this press
    // Pixels the pointer must move from where it went down before a drag begins (strictly more).
    // Starts at the event system's pixelDragThreshold; the drag receiver may change it when the
    // press begins (IInitializePotentialDragHandler).
    float dragThreshold = 10.0f;
    bool dragging = false;
    Ref<GameObject> pointerEnter;  // the object the pointer is over (the raycast hit)
    Ref<GameObject> pointerPress;  // the object whose component took the pointer down
    Ref<GameObject> pointerDrag;   // the object whose component receives the drag
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};

// Sent to the receiver of the pointer down when the pointer is let go, wherever it is then.
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};

// Let go over the same receiver that the press found, and no drag went elsewhere meanwhile.
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};

// At the press, to the component that would receive a drag: it may set e.dragThreshold.
class IInitializePotentialDragHandler {
public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};

// The drag receiver is found at the press; a component that implements any of the three drag
// interfaces receives the drag.
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

// A part of the screen that takes presses no canvas element took: the play area of a level,
// for instance, lying under its screens. Only live components are asked.
class IScreenAreaTarget {
public:
    virtual ~IScreenAreaTarget() = default;
    virtual bool ContainsScreenPoint(Vector2 screenPosition) const = 0;
};
