// LoadedLibrary: dlopen on first use, once.
#include "engine/platform/LoadedLibrary.h"

#ifndef __EMSCRIPTEN__

#include <dlfcn.h>

void* LoadedLibrary::Handle() {
    if (void* h = handle_.load(std::memory_order_acquire)) return h;
    std::lock_guard lock(mutex_);
    if (!tried_) {
        tried_ = true;
        // Local: its symbols stay out of the global namespace, where the program's own stand-ins
        // for them are.
        if (void* h = dlopen(fileName_, RTLD_NOW | RTLD_LOCAL)) {
            handle_.store(h, std::memory_order_release);
        } else {
            const char* why = dlerror();
            error_ = std::string(what_) + " is not installed: " + fileName_ + " cannot be loaded (" +
                     (why ? why : "not found") + ")";
        }
    }
    return handle_.load(std::memory_order_acquire);
}

void* LoadedLibrary::Find(const char* name) {
    void* h = Handle();
    return h ? dlsym(h, name) : nullptr;
}

std::string LoadedLibrary::Error() {
    std::lock_guard lock(mutex_);
    return error_;
}

void LoadedLibrary::UseFileName(const char* fileName) {
    std::lock_guard lock(mutex_);
    if (!tried_) fileName_ = fileName;
}

#endif
