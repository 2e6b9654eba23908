// SdlLibrary: SDL is loaded into the program only when something needs it (a window, a sound
// card, a game controller, a sound file our own reader does not know). A headless run never
// asks for it, so it starts without SDL's fifty libraries (X11, Wayland, PulseAudio, dbus...).
//
// The desktop build does not link libSDL2: engine/platform/SdlLibrary.cpp defines each SDL
// function the engine calls, with SDL's own signature, and forwards it to the real one in
// libSDL2-2.0.so.0, opened on the first call. Without that library each call fails the way SDL
// reports a failure (-1, null, nothing), and SDL_GetError() says which library is missing, so a
// window run stops with a readable message. A new SDL call in the engine fails to link until it
// is added there.
//
// The browser build calls its own SDL stand-in directly (engine/platform/web/sdl/).
#pragma once

#include <string>

namespace SdlLibrary {
// The file opened on the first SDL call.
inline constexpr const char* kFileName = "libSDL2-2.0.so.0";
// True once SDL has been asked for and is in the process.
bool IsLoaded();
// Why SDL could not be loaded, naming the library; empty while it loads (or was never asked for).
std::string LoadError();
// Opens SDL now, if it is not yet; true when it is there (a window run's first step).
bool Load();
// Tests only, before any SDL call: open this file in place of kFileName (the missing-library path).
void UseFileNameForTests(const char* fileName);
}  // namespace SdlLibrary
