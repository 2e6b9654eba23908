// GameWindow: the SDL window with its OpenGL 3.3 core context, and the bridge from SDL's events
// to the engine's Input (the mouse's left button acts as a finger; real touches work too).
//
// Only window runs make one: SDL's dummy video driver has no OpenGL, so a headless run must never
// open a window.
#pragma once

#include <string>

struct WindowDesc {
    int width = 540;  // pixels; portrait by default
    int height = 960;
    std::string title = "Timberyard";
    bool resizable = true;
    bool hidden = false;  // measurements draw without showing a window
    bool vsync = true;
    bool fullscreen = false;  // the desktop's own resolution, no mode change
    bool passive = false;     // shows only: no input to the game, no say over its screen size
    // Samples per pixel for smooth edges; a GL that offers none opens without (see samples()),
    // and so does a rasteriser on the CPU unless samplesOnSoftware says otherwise.
    int samples = 0;
    bool samplesOnSoftware = false;
};

class GameWindow {
public:
    GameWindow() = default;
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Opens the window and makes its GL context current. False with the reason when it cannot
    // (no display, no OpenGL 3.3).
    bool Open(const WindowDesc& desc, std::string* error = nullptr);
    void Close();
    bool isOpen() const { return window_ != nullptr; }

    // Takes every waiting event: pointer and keys go to Input, size changes to Input's screen
    // size. Returns false once the window has been closed.
    bool PumpEvents();
    // Waits (up to `ms`) for an event, for a paused game that has nothing to draw.
    void WaitForEvent(int ms);
    // True while the window has lost focus or is minimised: the game should not advance.
    bool paused() const { return focusLost_ || minimised_; }
    bool closeRequested() const { return closeRequested_; }

    void Swap();
    // The window's icon, from straight RGBA pixels (rows top to bottom).
    void SetIcon(int width, int height, const unsigned char* rgba);
    // F11 and Alt+Enter do this too; the drawable size and Input's screen size follow.
    void ToggleFullscreen();
    bool fullscreen() const;
    // Whether the GL draws on the CPU (Mesa's llvmpipe and the like).
    bool SoftwareRasteriser() const;
    // Makes this window's GL context the current one (a program with two windows).
    void MakeCurrent();
    // Whether the driver accepted vsync (it may still not wait: Xvfb accepts nothing).
    bool vsyncAccepted() const { return vsyncAccepted_; }
    // The samples per pixel the context got (0: no multisampling).
    int samples() const { return samples_; }
    int drawableWidth() const { return drawableW_; }
    int drawableHeight() const { return drawableH_; }
    // The game's view inside the window: the portrait game (9:16) keeps its shape in a window
    // wider than that (landscape, a desktop's full screen) as a column in the middle, and fills
    // a narrower one. Pointer positions and the screen size the game reads are the column's.
    int viewX() const { return viewX_; }
    int viewWidth() const { return viewW_; }

private:
    void UpdateSize();
    void Pointer(int phase, float x, float y, int id, bool touch = false);

    struct SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool ownsVideo_ = false;
    bool vsyncAccepted_ = false;
    bool focusLost_ = false, minimised_ = false, closeRequested_ = false;
    bool mouseHeld_ = false;
    bool passive_ = false;
    int samples_ = 0;
    int windowW_ = 0, windowH_ = 0, drawableW_ = 0, drawableH_ = 0;
    int viewX_ = 0, viewW_ = 0;
    long long fingers_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // SDL finger id behind pointer id i
    float lastX_ = 0, lastY_ = 0;
};

// Lower-case key names as Input knows them ("space", "t", "1", "left", "escape", ...).
std::string KeyNameForInput(int sdlKeycode);
