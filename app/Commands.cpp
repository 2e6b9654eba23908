/*
 * Carries out a command whose options are already parsed and turns the outcome into an exit code.
 * Playing first refuses options that contradict each other, then hands a Session to one of two
 * loops, headless or in a window. Both loops drive the session in the same order: setup, then
 * BeforeFrame, FrameDelta and AfterFrame for each frame, then Finish, after which its failure
 * flags decide the code. Validating, previewing and balancing do little here beyond a check or a
 * registration before they pass the options on.
 */
#include "app/Commands.h"

#include <chrono>
#include <cstdio>
#include <iostream>

#include "app/Balance.h"
#include "app/Boot.h"
#include "app/Session.h"
#include "app/WindowRun.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/platform/Haptics.h"
#include "engine/render/ScreenCapture.h"
#include "engine/scene_io/Validator.h"

// A const at file scope is private to its file by default; the extern declaration in Commands.h is
// what lets others link to this one. Messages print it through %s, so a percent sign in the text
// would be harmless.
const char* const kUsage =
    "usage: timberyard [--data-dir DIR] [--content DIR] [--scene NAME] [--seed N] [--level-number K]\n"
    "                  [--screen WxH] [--headless] [--input FILE] [--autoplay POLICY]\n"
    "                  [--max-seconds S] [--until win|lose|end] [--trace FILE] [--screenshot FILE] [--dev]\n"
    "                  [--fullscreen] [--verbose] [--record FILE]\n"
    "       timberyard --reset-progress [--data-dir DIR]\n"
    "       timberyard --replay FILE [--window] [--check TRACE] [--trace FILE]\n"
    "       timberyard validate [--content DIR] [FILE|DIR ...]\n"
    "       timberyard preview --scene NAME --out SHEET.png [--content DIR]\n"
    "       timberyard balance [--scene NAME ...|--all] [--runs N] [--seed S] [--policy P[,P...]]\n"
    "                          [--level-number K] [--jobs J] [--out runs.jsonl] [--report DIR]\n"
    "                          [--shard I/N] [--max-seconds S]\n"
    "       timberyard balance merge A.jsonl B.jsonl ... [--out FILE] [--report DIR]\n"
    "       timberyard --help | --version\n"
    "POLICY: none, tap, sweep, steer (a good player), random, hold:X (X from -1 to 1), lanes,\n"
    "        human:1, human:2, human:3 (a person who watches the screen, best to weakest);\n"
    "        balance also takes holds (hold:-1, -0.8 ... 1, the best of them as one line)\n";

namespace {
// False, with the reason printed, when the session cannot honour the options.
bool SetUp(Session& session, const RunOptions& o) {
    // Setup answers with an error line, empty when all is well. Both loops turn a false from here
    // into exit code 2 before a single frame has run.
    const std::string err = session.Setup(o);
    if (!err.empty()) std::fprintf(stderr, "timberyard: %s\n", err.c_str());
    return err.empty();
}

// Headless: frames of 1/60 s as fast as they run.
int RunHeadless(const RunOptions& o) {
    Session s;
    if (!SetUp(s, o)) return 2;
    // The clock starts after the setup, so loading is not counted in the wall time given to
    // Finish. It is a steady clock, which changes to the system time do not disturb.
    auto start = std::chrono::steady_clock::now();
    while (s.BeforeFrame()) {
        // The fixed step is only an offer: the session returns the step the engine really takes.
        Engine::Get().Frame(s.FrameDelta(kHeadlessFrameSeconds));
        s.AfterFrame();
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    s.Finish(s.endReason(), wall);
    return s.failed() || s.checkFailed() ? 1 : 0;
}

// In a window: frames of real time until the window closes or the run ends.
int RunWindowed(const RunOptions& o) {
    // The callbacks below hold this session by reference, so it has to outlive RunWindow. It does,
    // as that call returns within this function.
    Session session;
    if (!SetUp(session, o)) return 2;
    WindowRunOptions w;
    w.fullscreen = o.fullscreen;
    w.iconPath = o.contentDir + "/icon.png";
    // The size is read from the session after its setup, not from the options.
    w.width = session.screenWidth();
    w.height = session.screenHeight();
    w.passive = session.replaying();
    w.frameDelta = [&](double dt) { return session.FrameDelta(dt); };
    w.afterFrame = [&] { session.AfterFrame(); };
    w.maxSeconds = session.maxSeconds();
    w.screenshotPath = o.screenshotFile;
    bool devicesUp = false;
    w.beforeFrame = [&] {
        // The flag lives outside the callback, so the devices are requested on the first call
        // only, before that frame's BeforeFrame.
        if (!devicesUp) {  // the sound card and controllers are asked for once the window is up
            devicesUp = true;
            InstallAudioSystem(AudioOutput::Device);
            Haptics::UseGameControllers(true);
        }
        return session.BeforeFrame();
    };
    w.onFirstFrame = [](double seconds) { std::printf("Timberyard: first frame on screen %.0f ms after the start\n", seconds * 1000); };
    w.onEnd = [&](const std::string& reason, double wall) {
        // "stopped" says only that the loop was told to end, so the session's own reason is
        // reported in its place. Other reasons are passed on as they come.
        session.Finish(reason == "stopped" ? session.endReason() : reason, wall);
    };
    const int code = RunWindow(w);
    // A non-zero code from the window is kept as it is. A 0 becomes 1 when the session or its
    // trace check failed, matching the headless loop.
    return code == 0 && (session.failed() || session.checkFailed()) ? 1 : code;
}
}  // namespace

// The options are taken by value because some are filled in here before the run starts.
int PlayCommand(RunOptions run) {
    if (std::string why = CheckContentDir(run.contentDir); !why.empty()) {
        std::fprintf(stderr, "timberyard: %s\n", why.c_str());
        return 2;
    }
    if (!run.replayFile.empty()) {
        // A replay runs headless unless --window was given, whatever --headless said. This has to
        // be settled before the checks below: a replay with --screenshot but no --window is
        // refused there.
        run.headless = !run.replayWindow;
        if (!run.recordFile.empty()) {
            std::fprintf(stderr, "timberyard: --record and --replay: a replay is not recorded again\n%s", kUsage);
            return 2;
        }
    }
    // A window run with the development tools keeps its last sessions, to look at again.
    run.recordByDefault = run.dev && !run.headless && run.recordFile.empty() && run.replayFile.empty();
    if (run.headless && !run.screenshotFile.empty()) {
        std::fprintf(stderr, "timberyard: --screenshot needs a window: a headless run draws nothing\n%s", kUsage);
        return 2;
    }
    // The file type is checked now, so that a name that cannot be used is reported before the
    // level is played.
    if (!run.screenshotFile.empty() && !ScreenCapture::IsImagePath(run.screenshotFile)) {
        std::fprintf(stderr, "timberyard: --screenshot: '%s' is neither .png nor .jpg/.jpeg\n%s", run.screenshotFile.c_str(), kUsage);
        return 2;
    }
    return run.headless ? RunHeadless(run) : RunWindowed(run);
}

int ValidateCommand(const ValidateOptions& o) {
    // Registration comes first so that the component kinds are known when the files are checked.
    RegisterComponents();
    return RunValidate(o.paths, o.contentDir, std::cout);
}

int PreviewCommand(const PreviewOptions& o) {
    // The output name is refused before any preview work begins.
    if (!ScreenCapture::IsImagePath(o.outFile)) {
        std::fprintf(stderr, "timberyard preview: --out '%s' is neither .png nor .jpg/.jpeg\n", o.outFile.c_str());
        return 2;
    }
    return RunPreview(o);
}

int BalanceCommand(const BalanceOptions& o, bool merge) { return merge ? RunBalanceMerge(o) : RunBalance(o); }
