// The window and its event bridge.
//
//   Open / Close   SDL video, the window, the GL context, vsync
//   Events         pointer (mouse and touch), keys, focus, size
#include "engine/render/GameWindow.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/core/Trace.h"
#include "engine/platform/GlLibrary.h"
#include "engine/platform/Input.h"

GameWindow::~GameWindow() { Close(); }

bool GameWindow::Open(const WindowDesc& d, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why + ": " + SDL_GetError();
        Close();
        return false;
    };
    // OpenGL's loader first: without it the window could open but never draw.
    if (!GlLibrary::Load()) {
        if (error) *error = GlLibrary::LoadError();
        return false;
    }
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("the video system could not start");
        ownsVideo_ = true;
    }
    // SDL falls back to a driver that shows nothing when the display cannot be reached (a stale
    // DISPLAY): a window nobody sees is an error unless that driver was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (driver && (!asked || !*asked) && (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) {
        const char* display = SDL_getenv("DISPLAY");
        if (error)
            *error = std::string("no display can be reached (DISPLAY=") + (display ? display : "") + ")";
        Close();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (d.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= d.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (d.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    auto create = [&](int samples) {
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
        window_ = SDL_CreateWindow(d.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(d.width, 1),
                                   std::max(d.height, 1), flags);
        if (window_) context_ = SDL_GL_CreateContext(window_);
        if (window_ && !context_) {
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
        return context_ != nullptr;
    };
    // Without the samples asked for, a plain context still plays (with hard edges).
    if (d.samples > 1 && d.samplesOnSoftware) {
        if (!create(d.samples) && !create(0)) return fail("no OpenGL 3.3 core context");
    } else {
        // A plain context first: a rasteriser on the CPU shades every sample, so four of them
        // would cost the frame rate, and merely opening a multisampled context there costs the
        // start a tenth of a second of the driver's set-up. A GPU's window opens again with them.
        if (!create(0)) return fail("no OpenGL 3.3 core context");
        if (d.samples > 1 && !SoftwareRasteriser()) {
            SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
            context_ = nullptr;
            SDL_DestroyWindow(window_);
            window_ = nullptr;
            if (!create(d.samples) && !create(0)) return fail("no OpenGL 3.3 core context");
        }
    }
    int buffers = 0;
    samples_ = 0;
    if (SDL_GL_GetAttribute(SDL_GL_MULTISAMPLEBUFFERS, &buffers) == 0 && buffers > 0)
        SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &samples_);
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    passive_ = d.passive;
    vsyncAccepted_ = d.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!d.vsync) SDL_GL_SetSwapInterval(0);
    UpdateSize();
    return true;
}

// Can be called at any time and more than once, since each handle is cleared as it is released;
// Open's failure paths and the destructor rely on that. The context goes before its window, and
// the video system last.
void GameWindow::Close() {
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ownsVideo_ = false;
}

void GameWindow::SetIcon(int width, int height, const unsigned char* rgba) {
    if (!window_ || width <= 0 || height <= 0 || !rgba) return;
    // The surface only wraps the caller's pixels, with 4 bytes a pixel (a 64 pixel wide icon has
    // rows of 256 bytes). SDL keeps its own copy of the icon, so the surface can be freed at once
    // and rgba stays the caller's.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba), width, height, 32, width * 4,
                                                           SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void GameWindow::ToggleFullscreen() {
    if (!window_) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // Takes the new size now instead of waiting for SDL's resize event, so the next frame already
    // draws at it.
    UpdateSize();
}

bool GameWindow::fullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void GameWindow::Swap() {
    if (window_) SDL_GL_SwapWindow(window_);
}

// Goes by the renderer name the driver reports. It needs this window's context to be current; a
// null answer from GL counts as not software.
bool GameWindow::SoftwareRasteriser() const {
    if (!context_) return false;
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const std::string name = r ? r : "";
    return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
           name.find("SwiftShader") != std::string::npos || name.find("Software") != std::string::npos;
}

void GameWindow::MakeCurrent() {
    if (window_ && context_) SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
}

void GameWindow::UpdateSize() {
    const int oldW = drawableW_, oldH = drawableH_;
    SDL_GetWindowSize(window_, &windowW_, &windowH_);
    SDL_GL_GetDrawableSize(window_, &drawableW_, &drawableH_);
    // Wider than 9:16 (with a pixel to spare for rounding): the game stands in a column.
    viewW_ = drawableW_;
    if (drawableW_ * 16 > drawableH_ * 9 + 16) viewW_ = std::max(1, (drawableH_ * 9 + 8) / 16);
    viewX_ = (drawableW_ - viewW_) / 2;
    if (passive_) return;
    Input::SetScreenSize(viewW_, drawableH_);
    if (drawableW_ != oldW || drawableH_ != oldH)
        Trace::Emit(EngineEvents::kWindow, {{"width", drawableW_}, {"height", drawableH_}, {"fullscreen", fullscreen()}});
}

// ---------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------

std::string KeyNameForInput(int keycode) {
    // SDL's names are capitalised ("Space", "Left"), so they are lowered to match Input's. The
    // cast to unsigned char below matters because tolower is undefined for negative values.
    std::string name = SDL_GetKeyName(static_cast<SDL_Keycode>(keycode));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

void GameWindow::Pointer(int phase, float x, float y, int id, bool touch) {
    if (passive_) return;
    // Window points to drawable pixels, and the origin to the bottom left.
    float sx = windowW_ > 0 ? static_cast<float>(drawableW_) / static_cast<float>(windowW_) : 1.0f;
    float sy = windowH_ > 0 ? static_cast<float>(drawableH_) / static_cast<float>(windowH_) : 1.0f;
    lastX_ = x * sx - static_cast<float>(viewX_);
    lastY_ = static_cast<float>(drawableH_) - y * sy;
    Input::QueuePointer({static_cast<PointerPhase>(phase), {lastX_, lastY_}, id, touch});
}

bool GameWindow::PumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                closeRequested_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.windowID != SDL_GetWindowID(window_)) break;
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE: closeRequested_ = true; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        focusLost_ = true;
                        // A finger that leaves with the focus is lifted, so no drag stays stuck.
                        if (mouseHeld_ && !passive_) {
                            mouseHeld_ = false;
                            Input::QueuePointer({PointerPhase::Up, {lastX_, lastY_}, 0});
                        }
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: focusLost_ = false; break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: minimised_ = true; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED: minimised_ = false; break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED: UpdateSize(); break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                mouseHeld_ = true;
                Pointer(static_cast<int>(PointerPhase::Down), static_cast<float>(e.button.x), static_cast<float>(e.button.y), 0);
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseHeld_) break;
                mouseHeld_ = false;
                Pointer(static_cast<int>(PointerPhase::Up), static_cast<float>(e.button.x), static_cast<float>(e.button.y), 0);
                break;
            case SDL_MOUSEMOTION:
                // A finger only moves while it touches: motion without the button is not input.
                if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld_) break;
                Pointer(static_cast<int>(PointerPhase::Move), static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), 0);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Fingers take pointer ids 0..7 in the order they land (the first finger is 0, as the
                // mouse is: a phone has no mouse).
                int slot = -1;
                for (int i = 0; i < 8; ++i)
                    if (fingers_[i] == static_cast<long long>(e.tfinger.fingerId)) slot = i;
                if (e.type == SDL_FINGERDOWN && slot < 0)
                    for (int i = 0; i < 8 && slot < 0; ++i)
                        if (fingers_[i] < 0) {
                            slot = i;
                            fingers_[i] = static_cast<long long>(e.tfinger.fingerId);
                        }
                if (slot < 0) break;
                float x = e.tfinger.x * static_cast<float>(windowW_), y = e.tfinger.y * static_cast<float>(windowH_);
                PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                                     : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                              : PointerPhase::Move;
                Pointer(static_cast<int>(phase), x, y, slot, true);
                if (e.type == SDL_FINGERUP) fingers_[slot] = -1;
                break;
            }
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                // F11 and Alt+Enter are the window's own: they never reach the game.
                if (e.key.keysym.sym == SDLK_F11 ||
                    ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT))) {
                    ToggleFullscreen();
                    break;
                }
                if (!passive_) Input::QueueKeyDown(KeyNameForInput(e.key.keysym.sym));
                break;
            case SDL_KEYUP:
                if (!passive_) Input::QueueKeyUp(KeyNameForInput(e.key.keysym.sym));
                break;
            default: break;
        }
    }
    return !closeRequested_;
}

// With a null event SDL leaves what arrived in the queue, so the next PumpEvents() still sees it.
void GameWindow::WaitForEvent(int ms) { SDL_WaitEventTimeout(nullptr, ms); }
