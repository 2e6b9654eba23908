#ifdef __EMSCRIPTEN__

#include "engine/platform/web/BrowserStorage.h"

#include <emscripten.h>

#include "engine/platform/DataFolder.h"

namespace {
void (*readyCallback)() = nullptr;

// The data folder counts as stored once IndexedDB holds its last write (BrowserStorage.js).
bool Settled() {
    // clang-format off
    return EM_ASM_INT({ return Module['storagePending'] ? 0 : 1; }) != 0;
    // clang-format on
}
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void timberyard_storage_ready() {
    if (readyCallback) readyCallback();
}

// BrowserStorage.js
extern "C" void timberyard_mount_persistent(const char* folder);

void MountPersistentFolder(const std::string& folder, void (*ready)()) {
    readyCallback = ready;
    DataFolder::SetStoredCheck(Settled);
    timberyard_mount_persistent(folder.c_str());
}

#endif  // __EMSCRIPTEN__
