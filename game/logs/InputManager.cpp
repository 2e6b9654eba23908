// InputManager: registration, the gestures of the touch area, and the drag applied at each
// physics tick.
#include "game/logs/InputManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/flow/GameManager.h"
#include "game/logs/PlayerManager.h"

Ref<InputManager> InputManager::sharedInstance;

void InputManager::Awake() {
    if (sharedInstance) {
        DestroyImmediate(this);  // the scene object stays; only this duplicate goes
        return;
    }
    sharedInstance = this;
    // The listener outlives the component (the input system keeps it), so it holds a weak
    // reference and goes quiet once the component is gone.
    Ref<InputManager> self(this);
    Input::AddPointerListener([self](const PointerEvent& e) {
        if (InputManager* m = self.get()) m->HandlePointer(e);
    });
}

void InputManager::HandlePointer(const PointerEvent& e) {
    if (!isActiveAndEnabled()) {
        tracker_.Cancel();
        return;
    }
    bool inside = InsideTouchArea(e.position);
    // Until the screens have their own event system, the win and lose screens are taken to cover
    // the touch area: a new press no longer reaches it.
    if (GameManager* gm = GameManager::sharedInstance.get())
        if (gm->gameState == GameState::Win || gm->gameState == GameState::Lose) inside = false;
    tracker_.dragThreshold = dragThreshold;
    for (const DragGesture& g : tracker_.Feed(e, inside)) {
        switch (g.kind) {
            case DragGestureKind::PointerDown: OnPointerDown(); break;
            case DragGestureKind::BeginDrag: OnBeginDrag(g.position); break;
            case DragGestureKind::EndDrag: OnEndDrag(); break;
        }
    }
}

bool InputManager::InsideTouchArea(Vector2 p) const {
    const float w = static_cast<float>(Input::screenWidth()), h = static_cast<float>(Input::screenHeight());
    return p.x >= touchAreaMin.x * w && p.x <= touchAreaMax.x * w && p.y >= touchAreaMin.y * h &&
           p.y <= touchAreaMax.y * h;
}

void InputManager::OnPointerDown() {
    GameManager* gm = GameManager::sharedInstance.get();
    if (!gm) return;
    if (gm->gameState == GameState::MainMenu) gm->Startgame();
    // Read again: the first touch has just started the level.
    PlayerManager* pm = PlayerManager::sharedInstance.get();
    if (!pm || gm->gameState != GameState::InGame) return;
    if (gm->phase == GamePhase::First || (gm->phase == GamePhase::Second && pm->isReadyForPhase2))
        pm->StartCreateAndShootWood();
}

void InputManager::OnBeginDrag(Vector2 position) {
    dragging = true;
    lastMousePosition = position;
}

void InputManager::OnEndDrag() { dragging = false; }

void InputManager::FixedUpdate() {
    if (!dragging) return;
    const Vector2 position = Input::pointerPosition();
    const float dx = position.x - lastMousePosition.x;  // sideways only; raw screen pixels
    if (PlayerManager* pm = PlayerManager::sharedInstance.get()) {
        if (pm->gamePlayControlIsAiming) pm->RotateArrow(dx);
        else pm->MoveTruck(dx);
    }
    lastMousePosition = position;
}
