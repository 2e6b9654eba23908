// GlLibrary: OpenGL's loader (libepoxy) is opened only when a window draws. A headless run never
// draws, so it starts without it (about a millisecond of every start: its thousands of symbols
// bound before main).
//
// The desktop build does not link libepoxy: engine/platform/GlLibrary.cpp defines each epoxy_gl*
// entry point the engine calls (the names <epoxy/gl.h> turns gl* calls into), each first set to
// a stub that opens libepoxy.so.0, takes epoxy's own entry point and calls it; later calls go
// straight there. A new GL call fails to link until it is added there. GameWindow loads the
// library before it opens a window, so its absence is a readable error, never a crash.
//
// The browser build has its own GL (engine/render/web/gl/).
#pragma once

#include <string>

namespace GlLibrary {
inline constexpr const char* kFileName = "libepoxy.so.0";
// Opens libepoxy now if it is not yet; true when it is there.
bool Load();
bool IsLoaded();
// Why it could not be loaded, naming the library; empty while it loads or was never asked for.
std::string LoadError();
}  // namespace GlLibrary
