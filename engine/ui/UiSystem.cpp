// The UI module's engine system: the event system's settings, pointer routing (PointerRouting.cpp)
// and canvas drawing (CanvasDrawing.cpp) tied into the frame, and what the system keeps: the
// current event system, the press being routed, the live canvases, the pictures already warned
// about.
#include "engine/ui/UiSystem.h"

#include <memory>
#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TextLabelDrawing.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiSystemParts.h"

namespace {

class UiSystem : public EngineSystem {
public:
    UiSystem() { Listen(); }
    SystemSlot slot() const override { return SystemSlot::Ui; }
    void OnEngineReset() override {
        // The input system forgets its listeners on a reset; its slot comes before this one.
        router_.Forget();
        currentEventSystem = nullptr;
        warnedPictures_.clear();
        canvases.switchedOn = 0;  // the list itself empties as the reset frees the canvases
        Listen();
    }
    void OnAfterRoutines() override { EnsureHook(); }
    PointerRouter& router() { return router_; }

    // The first event system enabled (and still enabled) in the loaded scenes.
    Ref<EventSystem> currentEventSystem;
    CanvasList canvases;

private:
    void Listen() {
        Input::AddPointerListener([this](const PointerEvent& e) { router_.Handle(e); });
    }
    // The renderer of a window run may come after the first canvas; hook in before its first
    // frame with canvases (step 5 comes before drawing at step 7). A renderer can also be
    // replaced while the game runs (a browser gives back a lost GL context empty, and a new
    // renderer is made): the new one may sit at the old one's address, so the hook is known to
    // be in place by a token it carries, which dies with the renderer that holds it.
    void EnsureHook() {
        RenderSystem* r = RenderSystem::Active();
        if (!r) hooked_ = nullptr;
        if (!r || (r == hooked_ && !hookAlive_.expired())) return;
        hooked_ = r;
        auto token = std::make_shared<char>();
        hookAlive_ = token;
        r->AddHook(RenderStage::Overlay, [this, token] { DrawCanvases(warnedPictures_); });
    }

    PointerRouter router_;
    RenderSystem* hooked_ = nullptr;
    std::weak_ptr<char> hookAlive_;
    std::set<std::string> warnedPictures_;
};

UiSystem* Installed() { return Engine::Get().FindSystem<UiSystem>(); }
UiSystem& Ui() { return static_cast<UiSystem&>(Engine::Get().Installed(SystemSlot::Ui)); }

}  // namespace

CanvasList& Canvases() { return Ui().canvases; }

// ---------------------------------------------------------------------------------------------
// Event system
// ---------------------------------------------------------------------------------------------

void EventSystem::OnEnable() {
    if (!Ui().currentEventSystem) Ui().currentEventSystem = this;
}
void EventSystem::OnDisable() {
    if (Ui().currentEventSystem.get() == this) Ui().currentEventSystem = nullptr;
}
EventSystem* EventSystem::current() {
    UiSystem* s = Installed();
    EventSystem* e = s ? s->currentEventSystem.get() : nullptr;
    return e && e->isActiveAndEnabled() ? e : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Installing
// ---------------------------------------------------------------------------------------------

void InstallUiSystem() {
    if (Installed()) return;
    InstallInputSystem();  // the pointer events it routes come from there
    Engine::Get().AddSystem(std::make_shared<UiSystem>());
    SetTextLabelPlacer([](const TextLabel& label) {
        LabelPlacement place;
        if (OnCanvas(label)) place.space = LabelSpace::Hidden;  // drawn with its canvas
        return place;
    });
}

namespace UiEvents {
GameObject* Hit(float x, float y) { return HitAt({x, y}); }
bool pressHeld() {
    UiSystem* s = Installed();
    return s && s->router().held();
}
}  // namespace UiEvents
