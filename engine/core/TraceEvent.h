// A trace event's name (the "ev" of a trace line), as the code that writes the event and the
// code that reads it both name it: a constant of the part that writes the event, never a string
// typed again by each reader. docs/trace.md lists every event with its fields.
//
// The engine's own events are below; the game's are in game/GameEvents.h, the program's own in
// app/Session.h.
#pragma once

#include <string_view>

class TraceEvent {
public:
    constexpr explicit TraceEvent(std::string_view name) : name_(name) {}
    constexpr std::string_view name() const { return name_; }
    // A reader's test of a line's "ev": `ev == EngineEvents::kSceneLoaded`.
    friend constexpr bool operator==(TraceEvent event, std::string_view ev) { return event.name_ == ev; }

private:
    std::string_view name_;
};

struct EngineEvents {
    static constexpr TraceEvent kSceneLoaded{"scene_loaded"};
    static constexpr TraceEvent kLog{"log"};
    static constexpr TraceEvent kWindow{"window"};
    static constexpr TraceEvent kSound{"sound"};
    static constexpr TraceEvent kSoundStop{"sound_stop"};
    static constexpr TraceEvent kHaptic{"haptic"};
    static constexpr TraceEvent kAnalytics{"analytics"};
};
