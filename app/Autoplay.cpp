#include "app/Autoplay.h"

#include <cmath>

#include "engine/platform/Input.h"

namespace {
class TouchPlayer : public Autoplay {
public:
    explicit TouchPlayer(bool sweep) : sweep_(sweep) {}

    void OnTrace(const nlohmann::json& e) override {
        const std::string ev = e.value("ev", "");
        if (ev == "scene_loaded") {
            // A fresh level shows its main menu: start it shortly.
            stage_ = Stage::WaitMenu;
            touchAt_ = -1;
            sceneLoaded_ = true;
        } else if (ev == "phase" && e.value("value", "") == "Second") {
            // The second truck is ready 2 s after the hand-over; touch a little after that.
            stage_ = Stage::WaitSecondTruck;
            touchAt_ = now_ + 2.5;
        } else if (ev == "phase" && e.value("value", "") == "Third") {
            stage_ = Stage::Done;
            Release();
        } else if (ev == "state") {
            std::string v = e.value("value", "");
            if (v == "Win" || v == "Lose") {
                stage_ = Stage::Done;
                Release();
            }
        }
    }

    void Frame(double t) override {
        now_ = t;
        const float w = static_cast<float>(Input::screenWidth()), h = static_cast<float>(Input::screenHeight());
        const Vector2 centre{w * 0.5f, h * 0.35f};
        if (sceneLoaded_ && stage_ == Stage::WaitMenu) {
            if (touchAt_ < 0) touchAt_ = t + 0.5;
            if (t >= touchAt_) {
                Press(centre);
                stage_ = Stage::Shooting;
                phaseStart_ = t;
            }
        } else if (stage_ == Stage::WaitSecondTruck && t >= touchAt_) {
            Press(centre);
            stage_ = Stage::Shooting;
            phaseStart_ = t;
        } else if (stage_ == Stage::Shooting && held_) {
            if (sweep_) {
                // One slow swing across the middle of the screen every 3 s.
                float x = w * (0.5f + 0.3f * std::sin(static_cast<float>(t - phaseStart_) * 2.1f));
                Input::QueuePointer({PointerPhase::Move, {x, centre.y}});
            } else if (t - phaseStart_ > 0.2) {
                Release();
            }
        }
    }

private:
    enum class Stage { WaitMenu, Shooting, WaitSecondTruck, Done };
    void Press(Vector2 at) {
        Input::QueuePointer({PointerPhase::Down, at});
        held_ = true;
        last_ = at;
    }
    void Release() {
        if (!held_) return;
        Input::QueuePointer({PointerPhase::Up, Input::pointerPosition()});
        held_ = false;
    }
    bool sweep_;
    bool held_ = false;
    bool sceneLoaded_ = false;
    Stage stage_ = Stage::WaitMenu;
    double now_ = 0, touchAt_ = -1, phaseStart_ = 0;
    Vector2 last_;
};
}  // namespace

std::unique_ptr<Autoplay> Autoplay::Make(const std::string& policy) {
    if (policy == "tap") return std::make_unique<TouchPlayer>(false);
    if (policy == "sweep") return std::make_unique<TouchPlayer>(true);
    return nullptr;
}
