// timberyard in a browser: the page's canvas instead of a window, the browser's frame loop
// instead of our own, the data folder kept in IndexedDB. The page passes its query string as
// arguments (index.html), e.g. ?scene=Level01&autoplay=tap&until=win&seed=3:
//
//   --scene NAME --seed N --autoplay tap|sweep --until win|lose|end --max-seconds S --trace FILE --dev
//
// `--trace /dev/stdout` writes the trace to the browser's console, one JSON object a line.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "app/Options.h"
#include "app/Session.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/LateSounds.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/web/BrowserStorage.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/web/WebCanvas.h"
#include "engine/scene_io/AssetCatalogue.h"

namespace {
constexpr const char* kCanvas = "#canvas";
constexpr const char* kDataFolder = "/data";
constexpr const char* kContentFolder = "/content";  // the packed content (scripts/web.sh)
// The sounds the page fetches once the menu is up, with their lengths (scripts/web.sh).
constexpr const char* kLateSounds = "/late-sounds.json";
// A tab the browser throttled, or a long garbage collection, must not throw the game a second
// ahead in one step: longer frames count as this long.
constexpr double kLongestFrame = 0.1;
constexpr size_t kKeptFrameCosts = 1 << 18;  // over an hour of frames for the percentiles

struct WebRun {
    RunOptions options;
    Session session;
    WebCanvas canvas;
    std::shared_ptr<RenderSystem> renderer;
    int rendererGeneration = 0;  // the canvas's context generation the renderer was made in
    double last = 0;
    bool first = true;
    bool soundUp = false;
    bool touchSeen = false;
    double started = 0;
    // Frame costs, for the page's statistics: the time the game's frame takes on the CPU side
    // (the browser's drawing is not in it), and the interval between frames.
    long long frames = 0;
    double workMs = 0, worstWorkMs = 0, firstFrameAt = 0;
    std::vector<float> work;  // every frame's work, for the percentiles
    double soundOpenMs = -1;
    bool playing = false;  // a level plays, or its end screen shows: the screen stays on
    std::shared_ptr<LateSounds> lateSounds;
};
WebRun& Run() {
    static WebRun r;
    return r;
}

void Report(const char* what, const std::string& text) {
    // clang-format off
    EM_ASM({ if (Module.onTimberyard) Module.onTimberyard(UTF8ToString($0), UTF8ToString($1)); }, what, text.c_str());
    // clang-format on
}

double Percentile(std::vector<float> v, double p) {
    if (v.empty()) return 0;
    const size_t at = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
    return v[at];
}

std::string Stats() {
    WebRun& r = Run();
    const double span = emscripten_get_now() - r.firstFrameAt;
    char line[384];
    std::snprintf(line, sizeof line,
                  "{\"frames\":%lld,\"meanFrameWorkMs\":%.3f,\"p50FrameWorkMs\":%.3f,\"p99FrameWorkMs\":%.3f,"
                  "\"worstFrameWorkMs\":%.3f,\"meanFrameIntervalMs\":%.3f,\"soundOpenMs\":%.3f}",
                  r.frames, r.frames ? r.workMs / r.frames : 0.0, Percentile(r.work, 0.5), Percentile(r.work, 0.99),
                  r.worstWorkMs, r.frames > 1 ? span / static_cast<double>(r.frames - 1) : 0.0, r.soundOpenMs);
    return line;
}

void OpenSound(void*) {
    WebRun& r = Run();
    const double t0 = emscripten_get_now();
    InstallAudioSystem(AudioOutput::Device);
    r.soundOpenMs = emscripten_get_now() - t0;
    Report("sound", std::to_string(r.soundOpenMs));
}

// While the phone is held sideways the page asks to be turned (index.html) and the game waits.
bool HeldByPage() {
    // clang-format off
    return EM_ASM_INT({ return Module.held ? 1 : 0; }) != 0;
    // clang-format on
}

void Fatal(const std::string& why) {
    std::fprintf(stderr, "timberyard: %s\n", why.c_str());
    Report("fatal", why);
}

void End(const std::string& reason) {
    WebRun& r = Run();
    emscripten_cancel_main_loop();
    r.session.Finish(reason, (emscripten_get_now() - r.started) / 1000.0);
    Report("end", Stats());
}

void Frame() {
    WebRun& r = Run();
    const double now = emscripten_get_now();
    // Hidden or out of focus: the game stands still and picks up where it was on return.
    if (r.canvas.paused() || r.canvas.contextLost() || HeldByPage()) {
        if (r.canvas.contextLost() && r.renderer) {
            // Its GL objects are gone with the context; letting it go now costs no GL errors.
            Engine::Get().RemoveSystem(r.renderer.get());
            r.renderer.reset();
        }
        r.last = now;
        return;
    }
    if (!r.renderer || r.rendererGeneration != r.canvas.contextGeneration()) {
        std::string error;
        if (r.renderer) Engine::Get().RemoveSystem(r.renderer.get());
        r.renderer = RenderSystem::Create(&error);
        if (!r.renderer) {
            emscripten_cancel_main_loop();
            return Fatal("the renderer could not start again: " + error);
        }
        r.renderer->SetPostAntiAliasing(true);  // the context has no multisampling (see WebCanvas)
        if (r.rendererGeneration != r.canvas.contextGeneration()) Report("renderer", "restarted");
        r.rendererGeneration = r.canvas.contextGeneration();
        Engine::Get().AddSystem(r.renderer);
    }
    if (r.first) {
        Haptics::UseGameControllers(true);
        r.firstFrameAt = now;
    }
    // The sound device is opened once the first picture is up, in a task of its own between two
    // frames: making a browser's audio context takes long (over 100 ms on a slow phone), which
    // the first touch must not pay. It stays silent until the player first touches the page
    // (the page resumes it then, index.html); sounds until then play on in silence, exactly timed.
    const bool firstTouch = !r.touchSeen && r.canvas.interacted;
    if (firstTouch) r.touchSeen = true;
    if (!r.soundUp && r.frames > 0) {
        r.soundUp = true;
        emscripten_async_call(OpenSound, nullptr, 0);
    }
    if (!r.session.BeforeFrame()) {
        End(r.session.endReason());
        return;
    }
    double dt = r.first ? 1.0 / 60.0 : (now - r.last) / 1000.0;
    if (dt > kLongestFrame) dt = kLongestFrame;
    r.last = now;
    r.first = false;
    r.canvas.UpdateSize();
    r.renderer->SetViewport(r.canvas.drawableWidth(), r.canvas.drawableHeight());
    Engine::Get().Frame(dt);
    const double work = emscripten_get_now() - now;
    if (r.work.size() < kKeptFrameCosts) r.work.push_back(static_cast<float>(work));
    if (firstTouch) Report("first-touch-frame", std::to_string(work));
    r.workMs += work;
    if (work > r.worstWorkMs) r.worstWorkMs = work;
    ++r.frames;
    if (r.frames % 600 == 0) Report("stats", Stats());
    const std::string& state = r.session.lastState();
    const bool playing = state == "InGame" || state == "Win" || state == "Lose";
    if (playing != r.playing) {
        r.playing = playing;
        Report("playing", playing ? "1" : "0");
    }
    if (r.session.maxSeconds() >= 0 && Time::unscaledTime() + 1e-9 >= r.session.maxSeconds()) End("time limit");
}


void Start() {
    WebRun& r = Run();
    // The engine's systems first, as on the desktop: the renderer is made into them.
    RegisterComponents();
    std::string error;
    // Before any scene names a sound: until the page has fetched them they play in silence.
    std::error_code ec;
    if (std::filesystem::exists(kLateSounds, ec)) {
        r.lateSounds = LateSounds::Register(AssetCatalogue::Default(), kLateSounds, &error);
        if (!r.lateSounds) std::fprintf(stderr, "timberyard: warning: %s; the game plays without sound\n", error.c_str());
        error.clear();
    }
    if (!r.canvas.Open(kCanvas, &error)) return Fatal(error);
    r.renderer = RenderSystem::Create(&error);
    if (!r.renderer) return Fatal("the renderer could not start: " + error);
    // The page's context is made without multisampling (it costs low-end phones dearly): the
    // edges are smoothed by the renderer's cheap pass instead.
    r.renderer->SetPostAntiAliasing(true);
    r.options.screenWidth = r.canvas.drawableWidth();
    r.options.screenHeight = r.canvas.drawableHeight();
    error = r.session.Setup(r.options);
    if (!error.empty()) return Fatal(error);
    r.canvas.UpdateSize();
    Engine::Get().AddSystem(r.renderer);
    r.started = emscripten_get_now();
    Report("started", r.options.scene);
    emscripten_set_main_loop(Frame, 0, 0);
}

// Arguments are the page's query, already split by index.html; unknown ones are named and
// skipped (a stray parameter in a shared link must not stop the game).
std::string ParseArguments(int argc, char** argv, RunOptions& o) {
    std::string warnings;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        auto value = [&] { return std::string(argv[++i]); };
        if (a == "--dev") o.dev = true;
        else if (a == "--scene" && hasValue) o.scene = value();
        else if (a == "--seed" && hasValue) o.seed = std::strtoull(value().c_str(), nullptr, 10);
        else if (a == "--autoplay" && hasValue) o.autoplay = value();
        else if (a == "--until" && hasValue) o.until = value();
        else if (a == "--max-seconds" && hasValue) o.maxSeconds = std::strtod(value().c_str(), nullptr);
        else if (a == "--trace" && hasValue) o.traceFile = value();
        else warnings += (warnings.empty() ? "" : ", ") + a;
    }
    if (!o.until.empty() && o.until != "win" && o.until != "lose" && o.until != "end") {
        warnings += (warnings.empty() ? "" : ", ") + ("--until " + o.until);
        o.until.clear();
    }
    return warnings;
}
}  // namespace

// The page has put the sounds into /content/sounds: the ones scenes already play are heard now.
extern "C" EMSCRIPTEN_KEEPALIVE void timberyard_sounds_arrived() {
    WebRun& r = Run();
    const int arrived = r.lateSounds ? r.lateSounds->Arrive() : 0;
    Report("sounds", std::to_string(arrived));
}

// The page's way to ask for the frame statistics at any moment (tests read them mid-level).
extern "C" EMSCRIPTEN_KEEPALIVE void timberyard_report_stats() { Report("stats", Stats()); }

int main(int argc, char** argv) {
    WebRun& r = Run();
    const std::string ignored = ParseArguments(argc, argv, r.options);
    if (!ignored.empty()) std::fprintf(stderr, "timberyard: ignored page parameters: %s\n", ignored.c_str());
    r.options.contentDir = kContentFolder;
    r.options.dataDir = kDataFolder;
    MountPersistentFolder(kDataFolder, Start);
    return 0;  // the runtime stays: the browser calls back into the game
}
