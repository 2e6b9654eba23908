// One run of the game, in a window or headless: set-up from the command line, the per-frame
// driving (scripted input, autoplay, --until, the time limit) and the closing summary.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/Autoplay.h"
#include "app/Options.h"
#include "app/Replay.h"
#include "app/ScriptedInput.h"
#include "engine/core/TraceEvent.h"

// The program's own trace event: the run has ended, with its reason.
struct SessionEvents {
    static constexpr TraceEvent kEnd{"end"};
};

// Why a run cannot start without HOME, XDG_DATA_HOME and --data-dir (one line, exit 2).
extern const char* const kNoHome;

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
    // The delta time the next frame runs with: the real one, or the recorded one in a replay.
    double FrameDelta(double realDelta);
    // After each frame: a recording writes the frame down.
    void AfterFrame();
    // Writes the trace's `end` event and prints a short summary to standard output.
    void Finish(const std::string& reason, double wallSeconds);
    const std::string& endReason() const { return endReason_; }
    // The game's state as the level last held it ("MainMenu", "InGame", "Win", "Lose"; "-" before).
    const std::string& lastState() const;
    // True when the run stopped on an error (a scene that cannot be read), or an output asked
    // for (the trace, the recording) could not be written whole: exit 1.
    bool failed() const { return failed_ || outputFailed_; }
    // A replay whose trace differs from the one it was checked against: exit 1.
    bool checkFailed() const { return checkFailed_; }
    bool replaying() const { return replay_.has_value(); }
    // The screen size a replay was recorded at (the window replays at it), else the options'.
    int screenWidth() const { return opts_.screenWidth; }
    int screenHeight() const { return opts_.screenHeight; }
    double maxSeconds() const { return maxSeconds_; }

private:
    RunOptions opts_;
    ScriptedInput script_;
    std::unique_ptr<Autoplay> autoplay_;
    double maxSeconds_ = -1;
    std::string endReason_;
    mutable std::string lastState_ = "-";
    std::string lastScene_;
    std::string currentLevel_, previousLevel_;  // what a scene that cannot be read falls back to
    mutable double lastScore_ = 0;  // the tower's height of the last won level, ft
    int scenesLoaded_ = 0;
    bool failed_ = false;
    bool outputFailed_ = false;
    bool checkFailed_ = false;

    std::string SetupReplay(RunOptions& o);
    std::string SetupRecording(const RunOptions& o, uint64_t seed);
    void CheckTrace();
    // Takes the level's state and, once it is won, its score from the game.
    void ReadGame() const;
    std::optional<Replay> replay_;
    size_t replayFrame_ = 0;
    std::string replayDataDir_;  // made fresh for a replay and removed with the session
    std::string replayTrace_;    // where a checked replay writes its trace when no --trace is given
    ReplayWriter recorder_;
    ReplayFrame recording_;      // the frame being played, as it will be written
    int64_t framesRecorded_ = 0;
};
