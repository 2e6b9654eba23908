// One run of the game, in a window or headless: set-up from the command line, the per-frame
// driving (scripted input, autoplay, --until, the time limit) and the closing summary.
#pragma once

#include <memory>
#include <string>

#include "app/Autoplay.h"
#include "app/Options.h"
#include "app/ScriptedInput.h"

class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();  // frees the game's objects and routines
    // Returns an error line (and the run should exit 2) when the options cannot be honoured.
    std::string Setup(const RunOptions& options);
    // Before each frame: queues input; false once the run should end (reason in endReason()).
    bool BeforeFrame();
    // Writes the trace's `end` event and prints a short summary to standard output.
    void Finish(const std::string& reason, double wallSeconds);
    const std::string& endReason() const { return endReason_; }
    double maxSeconds() const { return maxSeconds_; }

private:
    RunOptions opts_;
    ScriptedInput script_;
    std::unique_ptr<Autoplay> autoplay_;
    double maxSeconds_ = -1;
    std::string endReason_;
    std::string lastState_ = "-";
    std::string lastScene_;
    int scenesLoaded_ = 0;
    bool untilReached_ = false;
};

// Headless: frames of 1/60 s as fast as they run. Returns the exit code.
int RunHeadless(const RunOptions& options);
