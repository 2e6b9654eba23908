// Built-in players for headless runs, demos and balancing (--autoplay, balance --policy). They act
// only through the input a person has: touches and drags in screen pixels. They watch the trace to
// know what the game shows, and `steer` also looks at what is on screen.
//   none    touches once to start the level, and never again
//   tap     touches to start, waits for the second truck, touches again
//   sweep   the same, and drags the truck or its arrow from side to side while it shoots
//   steer   a good player: drags truck 1 (or turns its arrow) to the best lane it sees
//   random  presses, drags and lifts at random moments (a fuzzing player)
//   hold:X  holds truck 1 (or its arrow) at fraction X of its reach, -1 to 1, never looking
//   lanes   moves to a random lane (left, middle, right) every 2 to 3 s, never looking
//   human:1, human:2, human:3   a person at three grades of skill, who sees only the screen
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
    // What the player did, for the run's closing lines (empty: nothing to say). The players that
    // drag say how often truck 1 changed lanes and where it stood at its last shot:
    //   "player hold:1: 1 lane changes, at 1.00 of the reach at truck 1's last shot, 0.00 finger turns a second"
    virtual std::string Summary() const { return {}; }
    // Null for an unknown name. `seed` seeds the players that draw at random (their own generator,
    // never the game's).
    static std::unique_ptr<Autoplay> Make(const std::string& policy, unsigned long long seed = 0);
    // The fixed names; `hold:X` (X from -1 to 1) comes on top of them.
    static const std::vector<std::string>& Policies();
    static bool Known(const std::string& policy);
};
