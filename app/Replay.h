// Replay files: a session written down as it is played, so that it can be played again frame for
// frame (docs/replay.md). The file is JSON lines:
//   line 1   the header: format and version, what the run started from (seed, scene, screen size,
//            options that change play, the content's digest, the save and preferences files)
//   then     one line per frame: its delta time and the input it delivered
//   last     {"end": reason, "frames": n}, written when the run ends normally
// A recording is written to FILE.recording, flushed after every frame, and renamed to FILE at the
// end, so a killed run leaves every frame up to the last one it finished.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/Input.h"

struct ReplayFrame {
    double dt = 0;
    std::vector<std::pair<std::string, bool>> keys;  // key name, down
    std::vector<PointerEvent> pointer;
    // The window's new size this frame (width, height, full screen), when it changed.
    std::optional<std::pair<std::pair<int, int>, bool>> screen;
};

struct ReplayHeader {
    static constexpr int kVersion = 1;
    int version = kVersion;
    uint64_t seed = 0;
    std::string scene;  // "" when the run started at the splash scene
    int screenWidth = 540, screenHeight = 960;
    bool dev = false;
    std::optional<int> levelNumber;
    std::string contentDigest;
    std::map<std::string, std::string> files;  // data-folder file name -> its bytes
};

struct Replay {
    ReplayHeader header;
    std::vector<ReplayFrame> frames;
    std::string endReason;  // empty: the recording was cut short (killed)
};

// Reads a replay; on failure returns nullopt and sets `error` to "FILE: at byte N: what".
std::optional<Replay> ReadReplay(const std::string& path, std::string* error);
// The same for a replay's text already in memory; `path` names it in the error.
std::optional<Replay> ParseReplay(const std::string& text, const std::string& path, std::string* error);

// A digest of every file under the content folder (names and bytes), as 16 hex digits.
std::string ContentDigest(const std::string& contentDir);

// The data-folder files a session starts from (the save, its backup, the preferences).
std::map<std::string, std::string> SnapshotDataFiles(const std::string& dataDir);

class ReplayWriter {
public:
    ~ReplayWriter();
    // Starts FILE.recording with the header; false with the reason when it cannot be written
    // (FILE, or FILE.recording, is something other than a regular file: a device, a FIFO).
    bool Open(const std::string& path, const ReplayHeader& header, std::string* error);
    void WriteFrame(const ReplayFrame& frame);
    // Writes the end line and renames the recording to its final name. When any of it could not
    // be written (a full disk), the cut recording is removed instead, FILE is left as it was, and
    // the reason is returned; empty when the replay is in place.
    std::string Finish(const std::string& endReason, int64_t frames);
    bool isOpen() const { return file_ != nullptr; }

private:
    void Put(const std::string& line);
    std::string path_;
    std::FILE* file_ = nullptr;
    int error_ = 0;  // the first write error; nothing more is tried after it
};
