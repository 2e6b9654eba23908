// Pointer and keyboard input, the same for a window, a touch screen and scripted runs.
//
// Whoever produces input (the window's event loop, a scripted input file, a test) queues raw
// events; at frame step 2 the input system makes them this frame's state and hands each pointer
// event to the listeners (the UI event system). Game code reads keys and the pointer here.
//
// Positions are screen pixels with the origin at the bottom left.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

enum class PointerPhase { Down, Move, Up };

struct PointerEvent {
    PointerPhase phase;
    Vector2 position;
    int pointerId = 0;  // 0 for the mouse / first finger
    bool touch = false; // from a finger on a touch screen (not the mouse, not a script)
};

class Input {
public:
    // --- Producers ---
    static void QueuePointer(PointerEvent e);
    // Key names as players read them: "space", "t", "s", "1", "2", "w", "a", "d", "escape", ...
    static void QueueKeyDown(const std::string& key);
    static void QueueKeyUp(const std::string& key);
    static void SetScreenSize(int width, int height);
    // How many screen pixels one point of the display's own measure spans (a browser's CSS pixel
    // on a phone drawn at its device pixel ratio); 1 where a pixel is a point, as in a desktop
    // window. Lets a finger's travel mean the same on every screen.
    static void SetPixelsPerPoint(float ratio);

    // --- Readers (valid for the current frame) ---
    static bool GetKeyDown(const std::string& key);  // went down this frame
    static bool GetKey(const std::string& key);      // is held
    static bool GetKeyUp(const std::string& key);
    static Vector2 pointerPosition();
    static bool pointerHeld();
    // Whether the latest pointer event came from a finger: hints name a key or a touch by it.
    static bool lastPointerWasTouch();
    static int screenWidth();
    static int screenHeight();
    static float pixelsPerPoint();

    // Pointer events of this frame, in order, delivered at frame step 2.
    static void AddPointerListener(std::function<void(const PointerEvent&)> listener);
    // Sees, at frame step 2 and before anyone else, every key (name, down) and pointer event the
    // frame delivers, in queue order (a recorder of sessions). Null removes it.
    static void SetDeliveryObserver(
        std::function<void(const std::vector<std::pair<std::string, bool>>& keys, const std::vector<PointerEvent>& pointer)> observer);
    // Called by the engine's input system at frame step 2.
    static void BeginFrame();
    static void Reset();
};

// Registers the input system with the engine (idempotent).
void InstallInputSystem();
