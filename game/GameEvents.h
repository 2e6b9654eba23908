// The game's trace events (engine/core/TraceEvent.h; docs/trace.md gives their fields).
#pragma once

#include "engine/core/TraceEvent.h"

// Gives the game's trace events compile-time constants, so a misspelt constant fails to build
// instead of passing as a different event. The members are static constexpr and so implicitly
// inline: many source files can include them with no separate definition. Each string is distinct,
// and a new one must be too, or two events would share a name.
struct GameEvents {
    // The level's flow
    static constexpr TraceEvent kState{"state"};
    static constexpr TraceEvent kPhase{"phase"};
    static constexpr TraceEvent kLayout{"layout"};
    // Logs on their way
    static constexpr TraceEvent kShot{"shot"};
    static constexpr TraceEvent kCaught{"caught"};
    static constexpr TraceEvent kGate{"gate"};
    static constexpr TraceEvent kCut{"cut"};
    // The string is the constant's name without the k, in lower case with underscores: kLogLost
    // gives "log_lost".
    static constexpr TraceEvent kLogLost{"log_lost"};
    static constexpr TraceEvent kLogJammed{"log_jammed"};
    static constexpr TraceEvent kObstacleBurnt{"obstacle_burnt"};
    static constexpr TraceEvent kWallBroken{"wall_broken"};
    // The item and the tower
    static constexpr TraceEvent kHandBuild{"hand_build"};
    static constexpr TraceEvent kTimeRamp{"time_ramp"};
    // "hand" is also the start of "hand_build", so a search of trace text by prefix finds both;
    // compare the whole name.
    static constexpr TraceEvent kHand{"hand"};
    static constexpr TraceEvent kPiece{"piece"};
    static constexpr TraceEvent kHiddenItem{"hidden_item"};
    static constexpr TraceEvent kBonusLine{"bonus_line"};
    static constexpr TraceEvent kBestScore{"best_score"};
    // Screens, the save record, development tools
    static constexpr TraceEvent kScreen{"screen"};
    static constexpr TraceEvent kTapPrompt{"tap_prompt"};
    static constexpr TraceEvent kPause{"pause"};
    static constexpr TraceEvent kSave{"save"};
    static constexpr TraceEvent kLoad{"load"};
    static constexpr TraceEvent kCapture{"capture"};
};
