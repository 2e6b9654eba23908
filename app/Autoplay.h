// Built-in players for headless runs, demos and balancing (--autoplay, balance --policy). They act
// only through the input a person has: touches and drags in screen pixels. They watch the trace to
// know what the game shows, and `steer` also looks at what is on screen.
//   none    touches once to start the level, and never again
//   tap     touches to start, waits for the second truck, touches again
//   sweep   the same, and drags the truck or its arrow from side to side while it shoots
//   steer   a good player: drags truck 1 (or turns its arrow) to the best lane it sees
//   random  presses, drags and lifts at random moments (a fuzzing player)
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

class Autoplay {
public:
    virtual ~Autoplay() = default;
    virtual void OnTrace(const nlohmann::json& event) = 0;
    virtual void Frame(double gameTime) = 0;  // queues this frame's input
    // Null for an unknown name. `seed` seeds the players that draw at random (their own generator,
    // never the game's).
    static std::unique_ptr<Autoplay> Make(const std::string& policy, unsigned long long seed = 0);
    static const std::vector<std::string>& Policies();
};
