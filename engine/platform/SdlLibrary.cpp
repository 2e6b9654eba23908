// SDL's functions as the engine calls them, each forwarding to libSDL2 opened on first use (see
// SdlLibrary.h). Every definition repeats SDL's declaration from its own header: a signature that
// drifts from SDL's fails to compile here ("conflicting declaration"), never at run time.
#include "engine/platform/SdlLibrary.h"

#ifndef __EMSCRIPTEN__

#include <SDL.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/LoadedLibrary.h"

namespace {
// The one library object behind each forwarded function and the SdlLibrary calls below. As a
// function-local static it is built on the first call, so code running during static
// initialisation can use it without depending on the order in which source files are initialised.
LoadedLibrary& Lib() {
    static LoadedLibrary lib(SdlLibrary::kFileName, "SDL");
    return lib;
}

// The real function, or null when SDL (or this function, in an older SDL) is missing.
void* Find(const char* name) {
    // Each forwarder keeps this result in a function-local static, so the lookup runs once per SDL
    // function and later calls go straight through the stored pointer. A null is kept in the same
    // way: a function that was not found on its first call goes on giving its failure value for
    // the rest of the process.
    void* f = Lib().Find(name);
    // Warns only when the library itself is there but lacks the name. When the whole library is
    // missing, a warning here would repeat for each function the engine tries, and SDL_GetError()
    // already gives that reason. Since callers keep the result, an SDL without
    // SDL_GameControllerRumble, for example, logs one line, and each rumble call then returns -1.
    if (!f && Lib().IsLoaded())
        Debug::LogWarning(std::string("SDL: ") + Lib().fileName() + " has no " + name + "; that call does nothing");
    return f;
}
}  // namespace

namespace SdlLibrary {
// Reports the state of the shared library object; use Load() where SDL is actually needed.
bool IsLoaded() { return Lib().IsLoaded(); }
std::string LoadError() { return Lib().Error(); }
// A null handle is the failure result; LoadError() then has the text to show. Calling this first
// lets a window run stop with one clear message instead of meeting a failure value in some later
// SDL call.
bool Load() { return Lib().Handle() != nullptr; }
// Must come before the first forwarded call: pointers already stored in the forwarders' statics
// are not looked up again, so a later change of name would leave those functions as they were.
void UseFileNameForTests(const char* fileName) { Lib().UseFileName(fileName); }
}  // namespace SdlLibrary

// Name, its parameters, the arguments passed on, and what the call gives without SDL (SDL's own
// failure value: the caller's error path then asks SDL_GetError why).
#define TIMBERYARD_SDL_FORWARD(Ret, Name, Params, Args, WithoutSdl)                              \
    extern "C" Ret SDLCALL Name Params {                                                         \
        static const auto real = reinterpret_cast<decltype(&Name)>(Find(#Name));                 \
        if (!real) return WithoutSdl;                                                            \
        return real Args;                                                                        \
    }

// Written out by hand because its fallback is a computed message, where the macro's other uses
// give a fixed value. This is what lets the callers' usual error path work without SDL:
// SDL_CreateWindow returns null, the caller asks here, and the text comes from the library loader.
extern "C" const char* SDLCALL SDL_GetError(void) {
    // The lookup comes before the error is read, so even when this is the first SDL call of the
    // run, the library has been tried by the time ErrorSeen() is asked.
    static const auto real = reinterpret_cast<decltype(&SDL_GetError)>(Find("SDL_GetError"));
    if (!real) {
        const std::string& why = Lib().ErrorSeen();
        // An empty reason means the library did load and only this function is absent, hence the
        // fixed text. Otherwise the pointer leads into the loader's own string, so a caller that
        // wants to keep the message should copy it.
        return why.empty() ? "SDL has no SDL_GetError" : why.c_str();
    }
    return real();
}
// SDL's getenv is the C library's on every desktop: without SDL it still answers.
extern "C" char* SDLCALL SDL_getenv(const char* name) {
    // Goes through the same lookup as the other functions, so reading a variable through this name
    // also counts as a use of SDL and can be the call that opens it.
    static const auto real = reinterpret_cast<decltype(&SDL_getenv)>(Find("SDL_getenv"));
    // Both branches give null for a variable that is not set, so callers need a single check
    // whether or not SDL is present. The returned text belongs to the environment and must not be
    // freed.
    return real ? real(name) : std::getenv(name);
}

// Subsystems
TIMBERYARD_SDL_FORWARD(int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
TIMBERYARD_SDL_FORWARD(void, SDL_QuitSubSystem, (Uint32 flags), (flags), )
TIMBERYARD_SDL_FORWARD(Uint32, SDL_WasInit, (Uint32 flags), (flags), 0)

// Window, OpenGL, display
TIMBERYARD_SDL_FORWARD(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
                       (title, x, y, w, h, flags), nullptr)
TIMBERYARD_SDL_FORWARD(void, SDL_DestroyWindow, (SDL_Window * window), (window), )
TIMBERYARD_SDL_FORWARD(Uint32, SDL_GetWindowFlags, (SDL_Window * window), (window), 0)
TIMBERYARD_SDL_FORWARD(Uint32, SDL_GetWindowID, (SDL_Window * window), (window), 0)
TIMBERYARD_SDL_FORWARD(void, SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h), )
TIMBERYARD_SDL_FORWARD(int, SDL_SetWindowFullscreen, (SDL_Window * window, Uint32 flags), (window, flags), -1)
TIMBERYARD_SDL_FORWARD(void, SDL_SetWindowIcon, (SDL_Window * window, SDL_Surface* icon), (window, icon), )
TIMBERYARD_SDL_FORWARD(const char*, SDL_GetCurrentVideoDriver, (void), (), nullptr)
TIMBERYARD_SDL_FORWARD(int, SDL_GetCurrentDisplayMode, (int displayIndex, SDL_DisplayMode* mode), (displayIndex, mode),
                       -1)
TIMBERYARD_SDL_FORWARD(int, SDL_GL_SetAttribute, (SDL_GLattr attr, int value), (attr, value), -1)
TIMBERYARD_SDL_FORWARD(int, SDL_GL_GetAttribute, (SDL_GLattr attr, int* value), (attr, value), -1)
TIMBERYARD_SDL_FORWARD(SDL_GLContext, SDL_GL_CreateContext, (SDL_Window * window), (window), nullptr)
TIMBERYARD_SDL_FORWARD(void, SDL_GL_DeleteContext, (SDL_GLContext context), (context), )
TIMBERYARD_SDL_FORWARD(int, SDL_GL_MakeCurrent, (SDL_Window * window, SDL_GLContext context), (window, context), -1)
TIMBERYARD_SDL_FORWARD(int, SDL_GL_SetSwapInterval, (int interval), (interval), -1)
TIMBERYARD_SDL_FORWARD(void, SDL_GL_SwapWindow, (SDL_Window * window), (window), )
TIMBERYARD_SDL_FORWARD(void, SDL_GL_GetDrawableSize, (SDL_Window * window, int* w, int* h), (window, w, h), )
TIMBERYARD_SDL_FORWARD(SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,
                       (void* pixels, int width, int height, int depth, int pitch, Uint32 format),
                       (pixels, width, height, depth, pitch, format), nullptr)
TIMBERYARD_SDL_FORWARD(void, SDL_FreeSurface, (SDL_Surface * surface), (surface), )

// Events and keys
TIMBERYARD_SDL_FORWARD(int, SDL_PollEvent, (SDL_Event * event), (event), 0)
TIMBERYARD_SDL_FORWARD(int, SDL_WaitEventTimeout, (SDL_Event * event, int timeout), (event, timeout), 0)
TIMBERYARD_SDL_FORWARD(const char*, SDL_GetKeyName, (SDL_Keycode key), (key), "")
// The window's tests feed it events and check its context.
TIMBERYARD_SDL_FORWARD(int, SDL_PushEvent, (SDL_Event * event), (event), -1)
TIMBERYARD_SDL_FORWARD(SDL_Window*, SDL_GL_GetCurrentWindow, (void), (), nullptr)

// Sound device and sound files
TIMBERYARD_SDL_FORWARD(SDL_AudioDeviceID, SDL_OpenAudioDevice,
                       (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                        int allowed_changes),
                       (device, iscapture, desired, obtained, allowed_changes), 0)
TIMBERYARD_SDL_FORWARD(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev), )
TIMBERYARD_SDL_FORWARD(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on), )
TIMBERYARD_SDL_FORWARD(int, SDL_QueueAudio, (SDL_AudioDeviceID dev, const void* data, Uint32 len), (dev, data, len), -1)
TIMBERYARD_SDL_FORWARD(Uint32, SDL_GetQueuedAudioSize, (SDL_AudioDeviceID dev), (dev), 0)
TIMBERYARD_SDL_FORWARD(void, SDL_ClearQueuedAudio, (SDL_AudioDeviceID dev), (dev), )
TIMBERYARD_SDL_FORWARD(SDL_RWops*, SDL_RWFromFile, (const char* file, const char* mode), (file, mode), nullptr)
TIMBERYARD_SDL_FORWARD(SDL_AudioSpec*, SDL_LoadWAV_RW,
                       (SDL_RWops * src, int freesrc, SDL_AudioSpec* format, Uint8** audio_buf, Uint32* audio_len),
                       (src, freesrc, format, audio_buf, audio_len), nullptr)
TIMBERYARD_SDL_FORWARD(void, SDL_FreeWAV, (Uint8 * audio_buf), (audio_buf), )
TIMBERYARD_SDL_FORWARD(int, SDL_BuildAudioCVT,
                       (SDL_AudioCVT * cvt, SDL_AudioFormat src_format, Uint8 src_channels, int src_rate,
                        SDL_AudioFormat dst_format, Uint8 dst_channels, int dst_rate),
                       (cvt, src_format, src_channels, src_rate, dst_format, dst_channels, dst_rate), -1)
TIMBERYARD_SDL_FORWARD(int, SDL_ConvertAudio, (SDL_AudioCVT * cvt), (cvt), -1)

// Game controllers
TIMBERYARD_SDL_FORWARD(int, SDL_NumJoysticks, (void), (), 0)
TIMBERYARD_SDL_FORWARD(SDL_bool, SDL_IsGameController, (int joystick_index), (joystick_index), SDL_FALSE)
TIMBERYARD_SDL_FORWARD(SDL_GameController*, SDL_GameControllerOpen, (int joystick_index), (joystick_index), nullptr)
TIMBERYARD_SDL_FORWARD(void, SDL_GameControllerClose, (SDL_GameController * gamecontroller), (gamecontroller), )
TIMBERYARD_SDL_FORWARD(SDL_bool, SDL_GameControllerGetAttached, (SDL_GameController * gamecontroller), (gamecontroller),
                       SDL_FALSE)
TIMBERYARD_SDL_FORWARD(int, SDL_GameControllerRumble,
                       (SDL_GameController * gamecontroller, Uint16 low_frequency_rumble, Uint16 high_frequency_rumble,
                        Uint32 duration_ms),
                       (gamecontroller, low_frequency_rumble, high_frequency_rumble, duration_ms), -1)

#else  // the browser: its SDL stand-in is linked in, always there

namespace SdlLibrary {
// The browser has nothing to open, so these answers are constants. Shared start-up code can call
// Load() and test its result on both builds without a platform check of its own.
bool IsLoaded() { return true; }
// Empty matches Load() being true; a failing call in this build gives its reason through
// SDL_GetError() instead.
std::string LoadError() { return {}; }
bool Load() { return true; }
// There is no file to swap, so the name is ignored and the missing-library path cannot be
// exercised in this build.
void UseFileNameForTests(const char*) {}
}  // namespace SdlLibrary

#endif
