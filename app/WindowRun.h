// The window half of a run: opens the game window, draws every frame with the renderer, runs
// frames on real time until the window is closed, the time limit passes or the caller stops it,
// and writes the last frame as a screenshot when asked.
#pragma once

#include <functional>
#include <string>

struct WindowRunOptions {
    int width = 540, height = 960;  // window size, pixels (portrait by default)
    bool fullscreen = false;
    std::string iconPath;           // PNG shown as the window's icon, when readable
    double maxSeconds = -1;         // game seconds; < 0: no limit
    std::string screenshotPath;     // written at exit when set: PNG for .png, JPEG otherwise
    // Called before every frame (scripted input, autoplay, --until); false ends the run.
    std::function<bool()> beforeFrame;
    // The delta time each frame runs with, given the real one (a replay gives its recorded one).
    std::function<double(double realDelta)> frameDelta;
    // Called after every frame.
    std::function<void()> afterFrame;
    // A replay draws what was recorded: the viewer's mouse and keys and the window's size do not
    // reach the game.
    bool passive = false;
    // Called once, as soon as the first frame is on screen (its swap returned), with the real
    // seconds since the program started.
    std::function<void(double secondsSinceStart)> onFirstFrame;
    // Called once as the run ends, after the screenshot: reason "window closed", "time limit" or
    // "stopped" (beforeFrame returned false), and the real seconds the run took.
    std::function<void(const std::string& reason, double wallSeconds)> onEnd;
};

// Returns the exit code: 0, or 1 when the window or its renderer cannot be made (the reason is
// printed) or the screenshot cannot be written.
int RunWindow(const WindowRunOptions& options);
