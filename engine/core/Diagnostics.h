// What a run says about itself as it goes: the trace (its file, the data folder's alias in it and
// its listener) and the debug log (its file, its quiet and echo switches and its listener).
// `Trace` and `Debug` are the doors everyone writes through; the engine holds the one record
// behind them (Engine::diagnostics), first of all it holds, so a line written while the last
// objects go still lands.
//
// Two lifetimes: the files, the alias and the switches are the command line's and last until
// Engine::Shutdown closes them; the listeners are a test's or a tool's ears and the engine's
// reset forgets them, so one test's listener never hears the next test.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

struct TraceState {
    std::FILE* file = nullptr;
    std::string filePath;
    int writeError = 0;  // the first error writing the file (a full disk); later lines are not tried
    std::string aliasPrefix, aliasName;
    std::function<void(const nlohmann::json&)> listener;
};

struct DebugLogState {
    bool quiet = false;
    bool echoInfo = true;
    std::FILE* file = nullptr;
    std::function<void(const std::string& level, const std::string& text)> listener;
};

struct Diagnostics {
    TraceState trace;
    DebugLogState log;
};
