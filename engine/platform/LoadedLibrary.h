// LoadedLibrary: a shared library the program does not link but opens on first use, once per
// process (SDL and OpenGL's loader: see SdlLibrary.h and GlLibrary.h). Safe to ask from any
// thread; a library that cannot be opened is tried once and its reason kept.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

class LoadedLibrary {
public:
    // `what` names it for people: "<what> is not installed: <file> cannot be loaded (<why>)".
    LoadedLibrary(const char* fileName, const char* what) : fileName_(fileName), what_(what) {}

    // The open library, opened now if it is not yet; null when it cannot be loaded.
    void* Handle();
    // The symbol `name`, or null (library or symbol missing).
    void* Find(const char* name);
    bool IsLoaded() const { return handle_.load(std::memory_order_acquire) != nullptr; }
    // Why it could not be loaded; empty while it loads or was never asked for.
    std::string Error();
    // The same without the lock, for callers that only ask after a failure they have seen: it
    // is written once, before Handle() returns null.
    const std::string& ErrorSeen() const { return error_; }
    const char* fileName() const { return fileName_; }
    // Before the first Handle(): open this file instead (tests of the missing-library path).
    void UseFileName(const char* fileName);

private:
    std::mutex mutex_;
    const char* fileName_;
    const char* what_;
    bool tried_ = false;
    std::atomic<void*> handle_{nullptr};
    std::string error_;
};
