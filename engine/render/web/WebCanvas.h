// WebCanvas: the browser build's game window. The page's <canvas> with a WebGL 2 context, and the
// bridge from the browser's touch, mouse, key, size and visibility events to the engine's Input
// (the first finger, or the mouse's left button, is pointer 0).
//
// The canvas is drawn at the device's pixel ratio (at most 2), so a phone gets sharp pixels;
// Input's screen size is the canvas's size in those pixels.
#pragma once

#include <string>

class WebCanvas {
public:
    // Makes the WebGL 2 context current on the canvas matching `selector` and starts listening.
    // False with the reason when the browser offers no WebGL 2.
    bool Open(const char* selector, std::string* error);
    // Re-reads the canvas's size on the page (the page's resize, a phone turned).
    void UpdateSize();
    // True while the page is hidden or has lost focus: the game stands still.
    bool paused() const { return hidden_ || blurred_; }
    // A phone may take the GPU from a page in the background: the context is lost, with every GL
    // object in it, until the browser restores it empty. The owner of the renderer lets it go
    // while lost and makes a new one once restored (contextGeneration() changes).
    bool contextLost() const { return contextLost_; }
    int contextGeneration() const { return contextGeneration_; }
    void SetContextLost(bool lost);
    int drawableWidth() const { return drawableW_; }
    int drawableHeight() const { return drawableH_; }

    // Event bridge (called from the browser's callbacks).
    void Pointer(int phase, double cssX, double cssY, int slot);
    void TouchEvent(int type, const struct EmscriptenTouchEvent* e);
    void SetHidden(bool hidden);
    void SetBlurred(bool blurred);
    bool mouseHeld = false;
    // The player has touched, clicked or pressed a key: browsers let a page make sound from then on.
    bool interacted = false;

private:
    std::string selector_;
    int drawableW_ = 0, drawableH_ = 0;
    double cssW_ = 0, cssH_ = 0;
    bool hidden_ = false, blurred_ = false;
    bool contextLost_ = false;
    int contextGeneration_ = 0;
    long touches_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};  // browser touch id behind pointer id i
    float lastX_ = 0, lastY_ = 0;
};

// Input's key name for a browser KeyboardEvent.key ("space", "t", "1", "left", "escape", ...).
std::string KeyNameFromBrowser(const std::string& key);
