// The data folder in a browser: a folder of Emscripten's file system kept in IndexedDB (IDBFS),
// so the save file and preferences survive a reload. The files are the desktop's, byte for byte.
//
// Atomic writes end in a rename (AtomicFile.h); every rename into the folder schedules a sync to
// IndexedDB once the write in progress has finished (the same browser task never sees a half
// state), and syncs that overlap are run one after the other.
#pragma once

#include <string>

// Makes FOLDER, mounts IndexedDB's copy on it, fills it from IndexedDB and then calls `ready`
// (from the browser's event loop). A browser without IndexedDB (private modes) leaves an
// in-memory folder and a warning.
void MountPersistentFolder(const std::string& folder, void (*ready)());
