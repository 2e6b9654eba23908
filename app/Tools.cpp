/*
 * Runs the validate and balance commands, and plays a session in a window. The windowed run wires
 * one Session into RunWindow through callbacks: it scales each frame's time, may stop the loop,
 * and is finished with the end reason.
 */
#include "app/Tools.h"

#include <cstdio>
#include <filesystem>

#include <iostream>

#include "app/Balance.h"
#include "app/Boot.h"
#include "app/Session.h"
#include "app/WindowRun.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/platform/Haptics.h"
#include "engine/scene_io/Validator.h"

int RunValidateCommand(const ValidateOptions& o) {
    RegisterComponents();
    return RunValidate(o.paths, o.contentDir, std::cout);
}

int RunBalanceCommand(const BalanceOptions& o) { return RunBalance(o); }

int RunBalanceMergeCommand(const BalanceOptions& o) { return RunBalanceMerge(o); }

int RunWindowed(const RunOptions& o) {
    Session session;
    std::string err = session.Setup(o);
    if (!err.empty()) {
        std::fprintf(stderr, "timberyard: %s\n", err.c_str());
        return 2;
    }
    WindowRunOptions w;
    w.fullscreen = o.fullscreen;
    w.iconPath = (o.contentDir.empty() ? DefaultContentDir() : o.contentDir) + "/icon.png";
    w.width = session.screenWidth();
    w.height = session.screenHeight();
    w.passive = session.replaying();
    // The callbacks hold session and devicesUp by reference, which works because RunWindow returns
    // before either goes out of scope.
    w.frameDelta = [&](double dt) { return session.FrameDelta(dt); };
    w.afterFrame = [&] { session.AfterFrame(); };
    w.maxSeconds = session.maxSeconds();
    w.screenshotPath = o.screenshotFile;
    bool devicesUp = false;
    w.beforeFrame = [&] {
        if (!devicesUp) {  // the sound card and controllers are asked for once the window is up
            devicesUp = true;
            InstallAudioSystem(AudioOutput::Device);
            Haptics::UseGameControllers(true);
        }
        return session.BeforeFrame();
    };
    // "stopped" only says beforeFrame returned false, so the session's own reason replaces it. If
    // the window or renderer fails to open, this is never called.
    w.onEnd = [&](const std::string& reason, double wall) {
        session.Finish(reason == "stopped" ? session.endReason() : reason, wall);
    };
    const int code = RunWindow(w);
    // A window error code is kept; a clean 0 becomes 1 when the session or its check failed.
    return code == 0 && (session.failed() || session.checkFailed()) ? 1 : code;
}
