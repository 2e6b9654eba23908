// The trace events of one test, in the order they were emitted. The trace has one listener: the
// recorder takes it from Start() on and leaves none behind.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/core/Trace.h"

class TraceRecorder {
public:
    TraceRecorder() = default;
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;
    ~TraceRecorder() { Trace::SetListener(nullptr); }

    // Records every event from now on, or only those named `ev`.
    void Start(std::string ev = {}) {
        Trace::SetListener([this, ev = std::move(ev)](const nlohmann::json& e) {
            if (ev.empty() || e["ev"] == ev) events.push_back(e);
        });
    }

    std::vector<nlohmann::json> events;
};
