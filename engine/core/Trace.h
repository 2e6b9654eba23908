// The trace: one JSON object per line, written as things happen:
//   {"t": game seconds, "frame": n, "ev": name, ...fields}
// Tests and tools read it; docs/trace.md lists every event.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/TraceEvent.h"

class Trace {
public:
    // Opens (truncates) the trace file; false with a reason when it cannot be written.
    static bool Open(const std::string& path, std::string* error = nullptr);
    // Closes the file. Returns an error line when any of it could not be written (a full disk),
    // empty when the whole trace is in the file.
    static std::string Close();
    static void Emit(TraceEvent ev, nlohmann::json fields = nlohmann::json::object());
    // From now on every text in the file that is a path under `prefix` (or `prefix` itself) names
    // it under `alias` instead ("/home/a/.local/share/timberyard/player.xr" -> "$DATA/player.xr"),
    // so the traces of two runs in different folders compare line for line. Only whole paths are
    // replaced, and only in the file: listeners get the events as they were. An empty prefix
    // turns it off.
    static void SetPathAlias(const std::string& prefix, const std::string& alias);
    // In-memory listener (tests); receives every event whether or not a file is open.
    static void SetListener(std::function<void(const nlohmann::json&)> listener);
};
