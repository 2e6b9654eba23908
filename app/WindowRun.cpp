// The window run loop.
//
//   FramePacer  holds the frame rate to the target when vsync does not
//   RunWindow   open, loop (events, pause, frame, swap, pace), screenshot, close
#include "app/WindowRun.h"

#include <SDL.h>
#include <stb_image.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/render/GameWindow.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"

namespace {
using Clock = std::chrono::steady_clock;

// Taken as the program's statics are set up, before main: the start a player waits from (the
// program's loading by the system comes before, a millisecond or two).
const Clock::time_point kProgramStart = Clock::now();

// The target frame rate comes from Time::targetFrameRate() (the game asks for 60); -1 means as
// fast as the display refreshes. Vsync is asked for, but a driver may accept it and not wait
// (Xvfb refuses it outright), so the pacer watches the real frame times and sleeps out the rest
// of each frame whenever frames come faster than the target.
class FramePacer {
public:
    FramePacer(double refreshHz, bool vsyncAccepted) : refresh_(refreshHz > 0 ? refreshHz : 60.0), vsync_(vsyncAccepted) {}

    void FrameDone() {
        const Clock::time_point now = Clock::now();
        if (lastDone_ != Clock::time_point{}) {
            double interval = std::chrono::duration<double>(now - lastDone_).count();
            averageInterval_ = averageInterval_ * 0.9 + interval * 0.1;
        }
        lastDone_ = now;
        const int fps = Time::targetFrameRate();
        const double target = fps > 0 ? fps : refresh_;
        // A working vsync at the target rate paces by itself; sleeping as well would only make
        // frames miss their refresh.
        if (vsync_ && target >= refresh_ * 0.95 && averageInterval_ >= 0.9 / refresh_) {
            deadline_ = {};
            return;
        }
        const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
        if (deadline_ == Clock::time_point{} || now - deadline_ > interval * 2) deadline_ = now;  // late: start afresh
        deadline_ += interval;
        if (deadline_ > now) std::this_thread::sleep_until(deadline_);
        lastDone_ = Clock::now();
    }
    void Restart() {
        deadline_ = {};
        lastDone_ = {};
    }

private:
    double refresh_;
    bool vsync_;
    double averageInterval_ = 1.0 / 60.0;
    Clock::time_point deadline_{}, lastDone_{};
};

// The icon is a nicety: a missing or unreadable file leaves the desktop's default.
void SetWindowIcon(GameWindow& window, const std::string& path) {
    int w = 0, h = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!pixels) return;
    window.SetIcon(w, h, pixels);
    stbi_image_free(pixels);
}

double RefreshRate(int displayIndex) {
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(displayIndex < 0 ? 0 : displayIndex, &mode) == 0 && mode.refresh_rate > 0)
        return mode.refresh_rate;
    return 60.0;
}
}  // namespace

int RunWindow(const WindowRunOptions& o) {
    const Clock::time_point started = Clock::now();
    GameWindow window;
    WindowDesc desc;
    desc.width = o.width;
    desc.height = o.height;
    desc.fullscreen = o.fullscreen;
    desc.passive = o.passive;
    desc.samples = 4;  // smooth edges on a GPU; a software GL opens without them
    std::string error;
    if (!window.Open(desc, &error)) {
        std::fprintf(stderr, "timberyard: cannot open a window: %s; --headless plays without one\n", error.c_str());
        return 1;
    }
    if (!o.iconPath.empty()) SetWindowIcon(window, o.iconPath);
    std::shared_ptr<RenderSystem> renderer = RenderSystem::Create(&error);
    if (!renderer) {
        std::fprintf(stderr, "timberyard: the renderer could not start: %s\n", error.c_str());
        return 1;
    }
    // Refused multisampling (a software GL): the edges are smoothed after the fact instead.
    renderer->SetPostAntiAliasing(window.samples() < 2);
    Engine::Get().AddSystem(renderer);

    FramePacer pacer(RefreshRate(0), window.vsyncAccepted());
    std::string reason;
    Clock::time_point last = Clock::now();
    bool first = true, shown = false;
    for (;;) {
        if (!window.PumpEvents()) {
            reason = "window closed";
            break;
        }
        // Lost focus or minimised: the game stands still and picks up where it was on return.
        if (window.paused()) {
            window.WaitForEvent(100);
            last = Clock::now();
            pacer.Restart();
            continue;
        }
        if (o.beforeFrame && !o.beforeFrame()) {
            reason = "stopped";
            break;
        }
        const Clock::time_point now = Clock::now();
        double dt = first ? 1.0 / 60.0 : std::chrono::duration<double>(now - last).count();
        last = now;
        first = false;
        renderer->SetViewport(window.viewWidth(), window.drawableHeight());
        renderer->SetOutput(window.drawableWidth(), window.drawableHeight(), window.viewX());
        Engine::Get().Frame(o.frameDelta ? o.frameDelta(dt) : dt);
        if (o.afterFrame) o.afterFrame();
        window.Swap();
        if (!shown) {
            shown = true;
            if (o.onFirstFrame) o.onFirstFrame(std::chrono::duration<double>(Clock::now() - kProgramStart).count());
        }
        if (Application::quitRequested()) {
            reason = "quit";
            break;
        }
        if (o.maxSeconds >= 0 && Time::unscaledTime() + 1e-9 >= o.maxSeconds) {
            reason = "time limit";
            break;
        }
        pacer.FrameDone();
    }

    int code = 0;
    if (!o.screenshotPath.empty()) {
        // The back buffer holds nothing certain after a swap: draw the last state once more.
        renderer->SetViewport(window.viewWidth(), window.drawableHeight());
        renderer->SetOutput(window.drawableWidth(), window.drawableHeight(), window.viewX());
        renderer->DrawFrame();
        Texture2D shot = ScreenCapture::CaptureScreen();
        if (!ScreenCapture::SaveImage(shot, o.screenshotPath, &error)) {
            std::fprintf(stderr, "timberyard: screenshot not written: %s\n", error.c_str());
            code = 1;
        }
    }
    Engine::Get().RemoveSystem(renderer.get());
    renderer.reset();  // GL objects go while their context still exists
    window.Close();
    if (o.onEnd) o.onEnd(reason, std::chrono::duration<double>(Clock::now() - started).count());
    return code;
}
