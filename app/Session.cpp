#include "app/Session.h"

#include <chrono>
#include <cstdio>
#include <random>

#include "app/Boot.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Preferences.h"
#include "game/progress/GameData.h"
#include "game/scenery/DevTools.h"

namespace {
constexpr double kHeadlessDefaultLimit = 600.0;  // game seconds: a safety net for unattended runs
}

std::string Session::Setup(const RunOptions& o) {
    opts_ = o;
    DataFolder::Set(o.dataDir);
    Preferences::Reload();
    const unsigned long long seed = o.seed ? *o.seed : std::random_device{}();
    Random::InitState(seed);
    if (!o.traceFile.empty()) {
        std::string err;
        if (!Trace::Open(o.traceFile, &err)) return "--trace: " + err;
    }
    if (!o.inputFile.empty()) {
        script_ = ScriptedInput::Load(o.inputFile);
        if (!script_.error.empty()) return "--input: " + script_.error;
    }
    if (!o.autoplay.empty()) {
        autoplay_ = Autoplay::Make(o.autoplay, seed);
        if (!autoplay_) {
            std::string names;
            for (const std::string& n : Autoplay::Policies()) names += (names.empty() ? "" : ", ") + n;
            return "--autoplay: unknown policy '" + o.autoplay + "' (" + names + ")";
        }
    }
    maxSeconds_ = o.maxSeconds >= 0 ? o.maxSeconds : (o.headless ? kHeadlessDefaultLimit : -1);
    Trace::SetListener([this](const nlohmann::json& e) {
        const std::string ev = e.value("ev", "");
        if (ev == "scene_loaded") {
            lastScene_ = e.value("name", "");
            ++scenesLoaded_;
        } else if (ev == "state") {
            lastState_ = e.value("value", "");
            const std::string& u = opts_.until;
            if ((u == "win" && lastState_ == "Win") || (u == "lose" && lastState_ == "Lose") ||
                (u == "end" && (lastState_ == "Win" || lastState_ == "Lose")))
                untilReached_ = true;
        }
        if (autoplay_) autoplay_->OnTrace(e);
    });
    std::string err = StartGame(o);
    if (!err.empty()) return err;
    if (o.levelNumber) {
        // The splash's GameData is awake now and loads the save before the first frame; it moves
        // the record to this level number and writes it through the save file, as a win would.
        GameData* data = GameData::sharedInstance.get();
        if (!data) return "--level-number: this content keeps no save record (no GameData in the splash scene)";
        data->startAtLevelNumber = *o.levelNumber;
    }
    if (o.dev) InstallDevTools();
    return {};
}

bool Session::BeforeFrame() {
    // The run's own clock: frames of real time, which keep counting while the game is paused
    // (time scale 0), so a paused run still ends and scripted keys can unpause it.
    const double t = Time::unscaledTime();
    if (untilReached_) {
        endReason_ = "until " + opts_.until;
        return false;
    }
    if (maxSeconds_ >= 0 && t + 1e-9 >= maxSeconds_) {
        endReason_ = "time limit";
        return false;
    }
    script_.Feed(t);
    if (autoplay_) autoplay_->Frame(t);
    return true;
}

void Session::Finish(const std::string& reason, double wall) {
    const double t = Time::time();
    Trace::Emit("end", {{"reason", reason}});
    Trace::SetListener(nullptr);
    Trace::Close();
    std::printf("Timberyard: %s, last state %s, ended by %s after %.1f game s (%.2f s real, %.0fx real time)\n",
                lastScene_.empty() ? "no scene" : lastScene_.c_str(), lastState_.c_str(), reason.c_str(), t, wall,
                wall > 0 ? t / wall : 0.0);
    std::fflush(stdout);
}

int RunHeadless(const RunOptions& o) {
    Session s;
    std::string err = s.Setup(o);
    if (!err.empty()) {
        std::fprintf(stderr, "timberyard: %s\n", err.c_str());
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    while (s.BeforeFrame()) Engine::Get().Frame(1.0 / 60.0);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s.Finish(s.endReason(), wall);
    return 0;
}
