// The browser window and its event bridge.
//
//   Open / size    WebGL 2 context, canvas pixels at the device's pixel ratio
//   Events         touch, mouse, keys, page size, visibility and focus
#ifdef __EMSCRIPTEN__

#include "engine/render/web/WebCanvas.h"

#include <emscripten/html5.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/platform/Input.h"

namespace {
constexpr double kMostPixelsPerPoint = 2.0;

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* self) {
    auto* c = static_cast<WebCanvas*>(self);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) c->interacted = true;
    c->TouchEvent(type, e);
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events behind the game's back
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* self) {
    auto* c = static_cast<WebCanvas*>(self);
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        c->interacted = true;
        if (e->button != 0) return EM_FALSE;
        c->mouseHeld = true;
        c->Pointer(static_cast<int>(PointerPhase::Down), e->targetX, e->targetY, 0);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (e->button != 0 || !c->mouseHeld) return EM_FALSE;
        c->mouseHeld = false;
        c->Pointer(static_cast<int>(PointerPhase::Up), e->targetX, e->targetY, 0);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        // A finger only moves while it touches: motion without the button is not input.
        if (!c->mouseHeld) return EM_FALSE;
        c->Pointer(static_cast<int>(PointerPhase::Move), e->targetX, e->targetY, 0);
    }
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* self) {
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) static_cast<WebCanvas*>(self)->interacted = true;
    const std::string name = KeyNameFromBrowser(e->key);
    if (name.empty()) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_KEYDOWN) {
        if (!e->repeat) Input::QueueKeyDown(name);
    } else {
        Input::QueueKeyUp(name);
    }
    return EM_FALSE;  // the page keeps its own keys (reload, zoom)
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void* self) {
    static_cast<WebCanvas*>(self)->UpdateSize();
    return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* self) {
    static_cast<WebCanvas*>(self)->SetHidden(e->hidden != 0);
    return EM_FALSE;
}

EM_BOOL OnContext(int type, const void*, void* self) {
    static_cast<WebCanvas*>(self)->SetContextLost(type == EMSCRIPTEN_EVENT_WEBGLCONTEXTLOST);
    return EM_TRUE;  // lets the browser restore the context
}

EM_BOOL OnFocus(int type, const EmscriptenFocusEvent*, void* self) {
    static_cast<WebCanvas*>(self)->SetBlurred(type == EMSCRIPTEN_EVENT_BLUR);
    return EM_FALSE;
}
}  // namespace

std::string KeyNameFromBrowser(const std::string& key) {
    if (key == " " || key == "Spacebar") return "space";
    if (key.rfind("Arrow", 0) == 0) {
        std::string k = key.substr(5);
        std::transform(k.begin(), k.end(), k.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        return k;  // left, right, up, down
    }
    if (key == "Escape" || key == "Esc") return "escape";
    if (key == "Enter") return "return";  // SDL's name for it on the desktop
    std::string k = key;
    std::transform(k.begin(), k.end(), k.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return k;
}

bool WebCanvas::Open(const char* selector, std::string* error) {
    selector_ = selector;
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.majorVersion = 2;
    a.minorVersion = 0;
    a.alpha = EM_FALSE;
    a.depth = EM_TRUE;
    a.stencil = EM_FALSE;
    a.antialias = EM_FALSE;  // the software renderers of low-end phones pay dearly for it
    a.premultipliedAlpha = EM_FALSE;
    a.preserveDrawingBuffer = EM_FALSE;
    a.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(selector, &a);
    if (ctx <= 0) {
        if (error) *error = "this browser offers no WebGL 2";
        return false;
    }
    emscripten_webgl_make_context_current(ctx);
    UpdateSize();

    emscripten_set_touchstart_callback(selector, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(selector, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(selector, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(selector, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(selector, this, EM_TRUE, OnMouse);
    // Up and move on the whole page: a drag that leaves the canvas still ends.
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_TRUE, OnMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnResize);
    emscripten_set_visibilitychange_callback(this, EM_TRUE, OnVisibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnFocus);
    emscripten_set_webglcontextlost_callback(selector, this, EM_TRUE, OnContext);
    emscripten_set_webglcontextrestored_callback(selector, this, EM_TRUE, OnContext);
    EmscriptenVisibilityChangeEvent v;
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS) hidden_ = v.hidden != 0;
    return true;
}

void WebCanvas::UpdateSize() {
    emscripten_get_element_css_size(selector_.c_str(), &cssW_, &cssH_);
    // Sharp on a phone, but no more than two pixels per point: at three (many phones) the GPU
    // would fill more than twice the pixels for a difference nobody sees at arm's length.
    const double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMostPixelsPerPoint);
    const int w = std::max(1, static_cast<int>(std::lround(cssW_ * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH_ * ratio)));
    // Setting a canvas's size, even to the size it has, throws its drawing buffer away.
    if (w != drawableW_ || h != drawableH_) {
        drawableW_ = w;
        drawableH_ = h;
        emscripten_set_canvas_element_size(selector_.c_str(), drawableW_, drawableH_);
    }
    if (Input::screenWidth() != w || Input::screenHeight() != h) Input::SetScreenSize(w, h);
    // A drag is measured in the page's CSS pixels whatever the canvas's pixel ratio.
    Input::SetPixelsPerPoint(cssW_ > 0 ? static_cast<float>(w / cssW_) : 1.0f);
}

void WebCanvas::Pointer(int phase, double x, double y, int slot) {
    // Page points to canvas pixels, and the origin to the bottom left.
    const double sx = cssW_ > 0 ? drawableW_ / cssW_ : 1.0, sy = cssH_ > 0 ? drawableH_ / cssH_ : 1.0;
    lastX_ = static_cast<float>(x * sx);
    lastY_ = static_cast<float>(drawableH_ - y * sy);
    Input::QueuePointer({static_cast<PointerPhase>(phase), {lastX_, lastY_}, slot});
}

void WebCanvas::TouchEvent(int type, const EmscriptenTouchEvent* e) {
    for (int t = 0; t < e->numTouches; ++t) {
        const EmscriptenTouchPoint& p = e->touches[t];
        if (!p.isChanged) continue;
        // Fingers take pointer ids 0..7 in the order they land.
        int slot = -1;
        for (int i = 0; i < 8; ++i)
            if (touches_[i] == p.identifier) slot = i;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART && slot < 0)
            for (int i = 0; i < 8 && slot < 0; ++i)
                if (touches_[i] < 0) {
                    slot = i;
                    touches_[i] = p.identifier;
                }
        if (slot < 0) continue;
        const bool lifted = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
        const PointerPhase phase = type == EMSCRIPTEN_EVENT_TOUCHSTART ? PointerPhase::Down
                                   : lifted                           ? PointerPhase::Up
                                                                      : PointerPhase::Move;
        Pointer(static_cast<int>(phase), p.targetX, p.targetY, slot);
        if (lifted) touches_[slot] = -1;
    }
}

void WebCanvas::SetHidden(bool hidden) { hidden_ = hidden; }

void WebCanvas::SetContextLost(bool lost) {
    if (contextLost_ && !lost) ++contextGeneration_;
    contextLost_ = lost;
}

void WebCanvas::SetBlurred(bool blurred) {
    // A finger that leaves with the focus is lifted, so no drag stays stuck.
    if (blurred && mouseHeld) {
        mouseHeld = false;
        Input::QueuePointer({PointerPhase::Up, {lastX_, lastY_}, 0});
    }
    blurred_ = blurred;
}

#endif  // __EMSCRIPTEN__
