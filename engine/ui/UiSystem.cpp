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
#include "engine/render/TreeOrder.h"
#include "engine/render/UiDrawing.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/TextLabel.h"
#include "engine/ui/UiSystemParts.h"

namespace {

class UiSystem : public EngineSystem, public UiDrawing {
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
    PointerRouter& router() { return router_; }

    // The first event system enabled (and still enabled) in the loaded scenes.
    Ref<EventSystem> currentEventSystem;
    CanvasList canvases;
    LiveList<TextLabel> labels;  // empties itself as a reset frees the labels

    // Labels on a canvas are drawn with it, over everything; the others stand in the world.
    void WorldTexts(std::vector<WorldText>& out) override {
        InTreeOrder(TextLabel::Live(), labels_, keyedLabels_);
        for (const TextLabel* label : labels_) {
            if (label->text.empty() || OnCanvas(*label)) continue;
            out.push_back({label->text, label->color, AlignmentPivot(label->alignment), label->fontSize,
                           label->transform()->localToWorldMatrix()});
        }
    }
    void DrawOverlay() override { DrawCanvases(warnedPictures_); }

private:
    void Listen() {
        Input::AddPointerListener([this](const PointerEvent& e) { router_.Handle(e); });
    }
    PointerRouter router_;
    std::vector<const TextLabel*> labels_;
    std::vector<std::pair<std::vector<uint32_t>, const TextLabel*>> keyedLabels_;
    std::set<std::string> warnedPictures_;
};

UiSystem* Installed() { return Engine::Get().FindSystem<UiSystem>(); }
UiSystem& Ui() { return static_cast<UiSystem&>(Engine::Get().Installed(SystemSlot::Ui)); }

}  // namespace

CanvasList& Canvases() { return Ui().canvases; }
LiveList<TextLabel>& TextLabel::List() { return Ui().labels; }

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
    auto system = std::make_shared<UiSystem>();
    Engine::Get().AddSystem(system);
    SetUiDrawing(system);  // what the renderer of any window draws of the UI
}

namespace UiEvents {
GameObject* Hit(float x, float y) { return HitAt({x, y}); }
bool pressHeld() {
    UiSystem* s = Installed();
    return s && s->router().held();
}
}  // namespace UiEvents
