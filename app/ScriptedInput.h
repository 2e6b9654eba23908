// Scripted input (--input FILE): one event a line, `SECONDS KIND ARGS`, seconds since start
// (the run's unscaled clock: the same as game time at time scale 1, still counting while paused):
//   0.5 down X Y    0.6 move X Y    1.2 up X Y    3.0 key NAME
// Pixels are screen pixels, origin bottom-left. Blank lines and lines starting with # are skipped.
#pragma once

#include <string>
#include <vector>

struct ScriptedEvent {
    double time = 0;
    enum class Kind { Down, Move, Up, Key } kind = Kind::Down;
    float x = 0, y = 0;
    std::string key;
};

struct ScriptedInput {
    // A script is a few thousand lines at most; these bound what a wrong file can cost.
    static constexpr size_t kMaxFileBytes = size_t{16} << 20;
    static constexpr size_t kMaxEvents = 1000000;

    std::vector<ScriptedEvent> events;  // in time order
    std::string error;                  // "FILE:LINE: what is wrong", empty when the file is good

    static ScriptedInput Load(const std::string& path);
    static ScriptedInput Parse(const std::string& text, const std::string& nameForErrors);
    // Queues every event due by `gameTime` into the engine's input (keys go down and up again
    // in consecutive frames, as a tap of the key).
    void Feed(double gameTime);

private:
    size_t next_ = 0;
    std::vector<std::string> keysToRelease_;
};
