// InputManager: registration, the touch area and its gestures, and the drag applied at each
// physics tick.
#include "game/logs/InputManager.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/GameManager.h"
#include "game/logs/PlayerManager.h"

void InputManager::Awake() {
    if (!ClaimSharedInstance(DuplicateRemoves::Component)) return;
}

void InputManager::OnPointerDown(PointerEventData&) { OnPointerDown(); }
void InputManager::OnInitializePotentialDrag(PointerEventData& e) { e.dragThreshold = dragThreshold; }
void InputManager::OnBeginDrag(PointerEventData& e) { OnBeginDrag(e.position); }
void InputManager::OnDrag(PointerEventData& e) { OnDrag(e.position); }
void InputManager::OnEndDrag(PointerEventData&) { OnEndDrag(); }

bool InputManager::ContainsScreenPoint(Vector2 p) const {
    if (gameObject()->GetComponentInParent<Canvas>()) return false;  // its element is hit instead
    // A scene without end screens of its own still keeps the finger off a finished level: the
    // win and lose screens are taken to cover the touch area.
    if (GameManager* gm = GameManager::sharedInstance.get())
        if (gm->gameState == GameState::Win || gm->gameState == GameState::Lose) return false;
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
    lastMousePosition = dragPosition_ = position;
}

void InputManager::OnDrag(Vector2 position) { dragPosition_ = position; }

void InputManager::OnEndDrag() { dragging = false; }

void InputManager::FixedUpdate() {
    if (!dragging) return;
    // A frame's events come before its physics ticks: the first tick takes the whole move.
    // Sideways only, in screen points: a finger's travel steers the same on a phone drawn at
    // three pixels per point as in a desktop window, where a pixel is a point.
    const float dx = (dragPosition_.x - lastMousePosition.x) / Input::pixelsPerPoint();
    if (PlayerManager* pm = PlayerManager::sharedInstance.get()) {
        if (pm->gamePlayControlIsAiming) pm->RotateArrow(dx);
        else pm->MoveTruck(dx);
    }
    lastMousePosition = dragPosition_;
}
