/*
 * Collects key and pointer events as they are produced and turns them into the state game code
 * reads for one frame. Producers only append to two queues; nothing changes for readers until the
 * engine's input step runs BeginFrame. That call shows both queues to the observer, applies the
 * keys, then applies the pointer events one by one and passes each to the listeners. The request
 * to quit is kept in the same state, so it is cleared with it.
 */
#include "engine/platform/Input.h"

#include <algorithm>
#include <memory>
#include <set>

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"

namespace {
struct State {
    std::vector<PointerEvent> queuedPointer;
    std::vector<std::pair<std::string, bool>> queuedKeys;  // key, down
    // held lasts from frame to frame, while down and up are rebuilt by each BeginFrame.
    std::set<std::string> held, down, up;
    std::vector<std::function<void(const PointerEvent&)>> listeners;
    std::function<void(const std::vector<std::pair<std::string, bool>>&, const std::vector<PointerEvent>&)> observer;
    Vector2 pointer;
    bool pointerHeld = false;
    bool lastTouch = false;
    int width = 540, height = 960;
    float pixelsPerPoint = 1;
    bool quitRequested = false;  // Application::Quit: the window loop closes after this frame
};

// The input system owns this frame's input: what was queued, what is held, who listens.
class InputSystem : public EngineSystem {
public:
    SystemSlot slot() const override { return SystemSlot::Input; }
    void OnInput() override { Input::BeginFrame(); }
    void OnEngineReset() override { Input::Reset(); }
    State state;
};

State& S() { return static_cast<InputSystem&>(Engine::Get().Installed(SystemSlot::Input)).state; }
}  // namespace

void Input::QueuePointer(PointerEvent e) { S().queuedPointer.push_back(e); }
void Input::QueueKeyDown(const std::string& key) { S().queuedKeys.push_back({key, true}); }
void Input::QueueKeyUp(const std::string& key) { S().queuedKeys.push_back({key, false}); }
void Input::SetScreenSize(int w, int h) {
    // Kept at 1 or more, so readers can divide by the size even when a window reports 0.
    S().width = std::max(w, 1);
    S().height = std::max(h, 1);
}

bool Input::GetKeyDown(const std::string& key) { return S().down.count(key) != 0; }
bool Input::GetKey(const std::string& key) { return S().held.count(key) != 0; }
bool Input::GetKeyUp(const std::string& key) { return S().up.count(key) != 0; }
Vector2 Input::pointerPosition() { return S().pointer; }
bool Input::pointerHeld() { return S().pointerHeld; }
bool Input::lastPointerWasTouch() { return S().lastTouch; }
int Input::screenWidth() { return S().width; }
int Input::screenHeight() { return S().height; }
// Zero, a negative ratio and NaN all fail the comparison and become 1.
void Input::SetPixelsPerPoint(float ratio) { S().pixelsPerPoint = ratio > 0 ? ratio : 1; }
float Input::pixelsPerPoint() { return S().pixelsPerPoint; }

// Listeners are called in the order they were added and stay until Reset.
void Input::AddPointerListener(std::function<void(const PointerEvent&)> l) { S().listeners.push_back(std::move(l)); }

void Input::SetDeliveryObserver(
    std::function<void(const std::vector<std::pair<std::string, bool>>&, const std::vector<PointerEvent>&)> observer) {
    S().observer = std::move(observer);
}

void Input::BeginFrame() {
    State& s = S();
    // Runs before the queues are emptied; the references are to the live queues, so an observer
    // must copy what it wants to keep.
    if (s.observer) s.observer(s.queuedKeys, s.queuedPointer);
    s.down.clear();
    s.up.clear();
    // Keys come before pointer events, so a listener already sees this frame's keys.
    for (auto& [key, isDown] : s.queuedKeys) {
        if (isDown) {
            // A repeated key-down for a held key is not a new press. A key that goes down and up
            // within one frame ends in both down and up but not in held, so GetKeyDown is true
            // while GetKey is false.
            if (!s.held.count(key)) s.down.insert(key);
            s.held.insert(key);
        } else {
            s.held.erase(key);
            s.up.insert(key);
        }
    }
    s.queuedKeys.clear();
    // Taken out of the queue first: an event queued by a listener waits for the next frame and
    // cannot disturb this loop.
    auto events = std::move(s.queuedPointer);
    s.queuedPointer.clear();
    for (const PointerEvent& e : events) {
        // Updated before the listeners run, so the position they read from Input is that of the
        // event they are handling.
        s.pointer = e.position;
        s.lastTouch = e.touch;
        if (e.phase == PointerPhase::Down) s.pointerHeld = true;
        if (e.phase == PointerPhase::Up) s.pointerHeld = false;
        // The copy is made per event, so a listener added now hears from the next event on.
        auto listeners = s.listeners;  // a listener may add another
        for (auto& l : listeners) l(e);
    }
}

void Input::Reset() {
    // The screen's size and ratio and the observer outlive a reset; listeners, held keys and
    // queued events do not.
    int w = S().width, h = S().height;
    const float ratio = S().pixelsPerPoint;
    auto observer = std::move(S().observer);
    S() = State{};
    S().width = w;
    S().height = h;
    S().pixelsPerPoint = ratio;
    S().observer = std::move(observer);
}

// Asking the run to end is the program's input too: it goes with the rest at an engine reset.
void Application::Quit() { S().quitRequested = true; }
// Stays true once asked for, until Reset.
bool Application::quitRequested() { return S().quitRequested; }

void InstallInputSystem() { Engine::Get().Install<InputSystem>(); }
