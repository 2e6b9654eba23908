// A level played by a built-in player inside a benchmark: the trace goes to the player, and the
// level's end (won or lost) is noted as it comes.
#pragma once

#include <string>

#include "app/Autoplay.h"
#include "engine/core/Trace.h"
#include "game/GameEvents.h"

struct PlayedLevel {
    bool ended = false;
    bool won = false;

    // Listens until the trace listener is set again (or cleared).
    void Listen(Autoplay& player) {
        Trace::SetListener([this, &player](const nlohmann::json& e) {
            if (e.value("ev", "") == GameEvents::kState) {
                const std::string v = e.value("value", "");
                if (v == "Win" || v == "Lose") ended = true, won = v == "Win";
            }
            player.OnTrace(e);
        });
    }
};
