// The GL entry points the engine calls, each opening libepoxy on first use (see GlLibrary.h).
#include "engine/platform/GlLibrary.h"

#ifndef __EMSCRIPTEN__

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/platform/LoadedLibrary.h"

namespace {
// The function-local static is built on the first call, so a GL call made during another file's
// static initialisation still finds it ready. Building it only stores the two names; the library
// is opened later, by Handle().
LoadedLibrary& Lib() {
    static LoadedLibrary lib(GlLibrary::kFileName, "OpenGL's loader");
    return lib;
}

// Epoxy's own entry point `name` (a variable holding its current function). A GL call can only
// come after GameWindow loaded the library; without it there is nothing sound left to do.
void* Entry(const char* name) {
    // Find opens the library if needed and then looks the name up, so null can mean either
    // failure; IsLoaded() below tells them apart.
    void* entry = Lib().Find(name);
    if (!entry) {
        // The joined string is a temporary that lives until fprintf returns, which is what keeps
        // its c_str() valid here.
        std::fprintf(stderr, "timberyard: %s\n", Lib().IsLoaded() ? (std::string(GlLibrary::kFileName) + " has no " + name).c_str()
                                                                   : Lib().ErrorSeen().c_str());
        std::abort();
    }
    // What this points at depends on the name: for a gl entry it is epoxy's function pointer
    // variable, for the two plain functions at the end it is the function itself.
    return entry;
}

// Declared without a body, so an entry whose type is not a plain function pointer fails to
// compile.
template <typename F>
struct Lazy;
// Splits the pointer type into result and arguments, so First has exactly the signature of the
// entry it stands in for and can be its initial value.
template <typename R, typename... A>
struct Lazy<R (*)(A...)> {
    using Fn = R (*)(A...);
    // The first call: this entry point becomes epoxy's, which is then called.
    template <Fn* Var, const char* Name>
    static R First(A... args) {
        *Var = *static_cast<Fn*>(Entry(Name));
        // Var now holds epoxy's pointer, so this call and the later ones through the variable no
        // longer come to First.
        return (*Var)(args...);
    }
};
}  // namespace

namespace GlLibrary {
// A failed open is not tried again, so once this returns false it keeps doing so.
bool Load() { return Lib().Handle() != nullptr; }
// Only reads the handle; unlike Load() it never opens the library.
bool IsLoaded() { return Lib().IsLoaded(); }
std::string LoadError() { return Lib().Error(); }
}  // namespace GlLibrary

// The name is used only with # and ##, which keeps the preprocessor from expanding it first. That
// matters because <epoxy/gl.h> defines glClear as epoxy_glClear: passed on through another macro,
// it would become epoxy_epoxy_glClear. The name is kept in a constexpr array because a string
// literal cannot be a template argument.
#define TIMBERYARD_GL(name)                                                   \
    namespace {                                                               \
    constexpr char name##_entry[] = "epoxy_" #name;                           \
    }                                                                         \
    extern "C" {                                                              \
    decltype(epoxy_##name) epoxy_##name =                                     \
        &Lazy<decltype(epoxy_##name)>::First<&epoxy_##name, name##_entry>;    \
    }

// List each entry once, since a repeated line defines the same variable twice; the order is free.
TIMBERYARD_GL(glActiveTexture)
TIMBERYARD_GL(glAttachShader)
TIMBERYARD_GL(glBindBuffer)
TIMBERYARD_GL(glBindFramebuffer)
TIMBERYARD_GL(glBindRenderbuffer)
TIMBERYARD_GL(glBindTexture)
TIMBERYARD_GL(glBindVertexArray)
TIMBERYARD_GL(glBlendFunc)
TIMBERYARD_GL(glBufferData)
TIMBERYARD_GL(glCheckFramebufferStatus)
TIMBERYARD_GL(glClear)
TIMBERYARD_GL(glClearColor)
TIMBERYARD_GL(glClearDepth)
TIMBERYARD_GL(glColorMask)
TIMBERYARD_GL(glCompileShader)
TIMBERYARD_GL(glCreateProgram)
TIMBERYARD_GL(glCreateShader)
TIMBERYARD_GL(glCullFace)
TIMBERYARD_GL(glDeleteBuffers)
TIMBERYARD_GL(glDeleteFramebuffers)
TIMBERYARD_GL(glDeleteProgram)
TIMBERYARD_GL(glDeleteRenderbuffers)
TIMBERYARD_GL(glDeleteShader)
TIMBERYARD_GL(glDeleteTextures)
TIMBERYARD_GL(glDeleteVertexArrays)
TIMBERYARD_GL(glDepthFunc)
TIMBERYARD_GL(glDepthMask)
TIMBERYARD_GL(glDisable)
TIMBERYARD_GL(glDrawArrays)
TIMBERYARD_GL(glDrawBuffers)
TIMBERYARD_GL(glDrawElementsInstanced)
TIMBERYARD_GL(glEnable)
TIMBERYARD_GL(glEnableVertexAttribArray)
TIMBERYARD_GL(glFinish)
TIMBERYARD_GL(glFlush)
TIMBERYARD_GL(glFramebufferRenderbuffer)
TIMBERYARD_GL(glFramebufferTexture2D)
TIMBERYARD_GL(glFrontFace)
TIMBERYARD_GL(glGenBuffers)
TIMBERYARD_GL(glGenerateMipmap)
TIMBERYARD_GL(glGenFramebuffers)
TIMBERYARD_GL(glGenRenderbuffers)
TIMBERYARD_GL(glGenTextures)
TIMBERYARD_GL(glGenVertexArrays)
TIMBERYARD_GL(glGetError)
TIMBERYARD_GL(glGetProgramInfoLog)
TIMBERYARD_GL(glGetProgramiv)
TIMBERYARD_GL(glGetShaderInfoLog)
TIMBERYARD_GL(glGetShaderiv)
TIMBERYARD_GL(glGetString)
TIMBERYARD_GL(glGetUniformLocation)
TIMBERYARD_GL(glLinkProgram)
TIMBERYARD_GL(glPixelStorei)
TIMBERYARD_GL(glPolygonOffset)
TIMBERYARD_GL(glReadBuffer)
TIMBERYARD_GL(glReadPixels)
TIMBERYARD_GL(glRenderbufferStorage)
TIMBERYARD_GL(glScissor)
TIMBERYARD_GL(glShaderSource)
TIMBERYARD_GL(glTexImage2D)
TIMBERYARD_GL(glTexParameteri)
TIMBERYARD_GL(glUniform1f)
TIMBERYARD_GL(glUniform1i)
TIMBERYARD_GL(glUniform2f)
TIMBERYARD_GL(glUniform3f)
TIMBERYARD_GL(glUniformMatrix4fv)
TIMBERYARD_GL(glUseProgram)
TIMBERYARD_GL(glVertexAttribDivisor)
TIMBERYARD_GL(glVertexAttribPointer)
TIMBERYARD_GL(glViewport)

extern "C" int epoxy_gl_version(void) {
    // Looked up once, on the first call. Epoxy exports this as a function, so the address is cast
    // directly and not read through as in Lazy::First.
    static const auto real = reinterpret_cast<decltype(&epoxy_gl_version)>(Entry("epoxy_gl_version"));
    return real();
}

// The window's tests ask for extensions.
extern "C" bool epoxy_has_gl_extension(const char* extension) {
    static const auto real = reinterpret_cast<decltype(&epoxy_has_gl_extension)>(Entry("epoxy_has_gl_extension"));
    return real(extension);
}

#else  // the browser: its GL is always there

namespace GlLibrary {
// The same interface with nothing to open, so callers can check Load() without caring about the
// platform.
bool Load() { return true; }
bool IsLoaded() { return true; }
std::string LoadError() { return {}; }
}  // namespace GlLibrary

#endif
