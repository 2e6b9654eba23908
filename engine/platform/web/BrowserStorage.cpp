/*
 * Hands a folder to the page's script for mounting and passes the script's later ready signal back
 * to the engine through one stored callback.
 */
#ifdef __EMSCRIPTEN__

#include "engine/platform/web/BrowserStorage.h"

#include <emscripten.h>

namespace {
void (*readyCallback)() = nullptr;
}

extern "C" EMSCRIPTEN_KEEPALIVE void timberyard_storage_ready() {
    if (readyCallback) readyCallback();
}

// BrowserStorage.js
extern "C" void timberyard_mount_persistent(const char* folder);

void MountPersistentFolder(const std::string& folder, void (*ready)()) {
    // Stored before the mount starts, so the signal finds it; a second call replaces the first
    // callback.
    readyCallback = ready;
    timberyard_mount_persistent(folder.c_str());
}

#endif  // __EMSCRIPTEN__
