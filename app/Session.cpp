#include "app/Session.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "app/Boot.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "engine/scene_io/SceneLibrary.h"
#include "game/progress/GameData.h"
#include "game/scenery/ContentProblemBanner.h"
#include "game/scenery/DevTools.h"

namespace fs = std::filesystem;

const char* const kNoHome =
    "no folder for the save file: HOME and XDG_DATA_HOME are both unset (set one, or give --data-dir DIR)";

namespace {
// The scenes a player plays (the splash, or the stand-in for missing content, are not).
bool IsLevel(const std::string& scene) { return !scene.empty() && scene != "Splash" && scene != "Empty"; }

constexpr double kHeadlessDefaultLimit = 600.0;  // game seconds: a safety net for unattended runs

// The game's debug log goes to DATA/timberyard.log; the previous run's is kept as .log.1. A
// folder that cannot be written costs the file, never the run. The log is only ever a regular
// file inside the data folder: a link there (even a dangling one) or a FIFO is left alone and
// the run goes without a log file, and a previous log that cannot be set aside is added to
// rather than emptied.
void OpenDebugLog() {
    std::error_code ec;
    const fs::path dir = DataFolder::Path();
    fs::create_directories(dir, ec);
    const fs::path log = dir / "timberyard.log", previous = dir / "timberyard.log.1";
    const fs::file_status st = fs::symlink_status(log, ec);
    bool append = false;
    if (fs::is_symlink(st) || (fs::exists(st) && !fs::is_regular_file(st))) {
        std::fprintf(stderr, "timberyard: warning: no log file: %s is not a regular file\n", log.string().c_str());
        return;
    }
    if (fs::is_regular_file(st)) {
        const fs::file_status old = fs::symlink_status(previous, ec);
        if (fs::exists(old) && (fs::is_directory(old) || fs::is_symlink(old) || !fs::is_regular_file(old))) ec = std::make_error_code(std::errc::is_a_directory);
        else fs::rename(log, previous, ec);
        if (ec) {
            std::fprintf(stderr, "timberyard: warning: %s cannot be kept as %s (%s): this run's log is added to it\n",
                         log.string().c_str(), previous.string().c_str(),
                         fs::is_directory(old) ? "a folder is in the way" : ec.message().c_str());
            append = true;
        }
    }
    std::string err;
    if (!Debug::OpenLogFile(log.string(), &err, append)) std::fprintf(stderr, "timberyard: warning: no log file: %s\n", err.c_str());
}
}  // namespace

std::string Session::Setup(const RunOptions& options) {
    RegisterComponents();  // with the engine's systems, which everything below may reach
    opts_ = options;
    if (!opts_.replayFile.empty()) {
        if (std::string err = SetupReplay(opts_); !err.empty()) return err;
    }
    const RunOptions& o = opts_;
    DataFolder::Set(o.dataDir);
    if (!DataFolder::Known()) return kNoHome;
    // Recorded and replayed runs name the data folder the same way, wherever it is.
    if (!o.recordFile.empty() || o.recordByDefault || replay_) Trace::SetPathAlias(DataFolder::Path(), "$DATA");
    Debug::SetEchoInfo(o.verbose);
    // A second game on the same folder plays on without saving, and leaves the first one's log.
    if (std::string busy = DataFolder::Claim(); !busy.empty()) std::fprintf(stderr, "timberyard: warning: %s\n", busy.c_str());
    else OpenDebugLog();
    Preferences::Reload();
    const uint64_t seed = SeedRandom(o.seed);
    if (!o.recordFile.empty() || (o.recordByDefault && !replay_)) {
        if (std::string err = SetupRecording(o, seed); !err.empty()) return err;
    }
    std::string traceFile = o.traceFile;
    if (traceFile.empty() && !o.checkTrace.empty()) {
        // In the replay's own fresh folder: a fixed name in TMPDIR could be anyone's link.
        replayTrace_ = (fs::path(replayDataDir_.empty() ? fs::temp_directory_path().string() : replayDataDir_) / "check.jsonl").string();
        traceFile = replayTrace_;
    }
    if (!traceFile.empty()) {
        std::string err;
        if (!Trace::Open(traceFile, &err)) return "--trace: " + err;
    }
    if (!o.inputFile.empty()) {
        script_ = ScriptedInput::Load(o.inputFile);
        if (!script_.error.empty()) return "--input: " + script_.error;
    }
    if (!o.autoplay.empty()) {
        autoplay_ = Autoplay::Make(o.autoplay, seed);
        if (!autoplay_) {
            std::string names;
            for (const std::string& n : Autoplay::Policies()) names += (names.empty() ? "" : ", ") + n;
            return "--autoplay: unknown policy '" + o.autoplay + "' (" + names + ")";
        }
    }
    maxSeconds_ = o.maxSeconds >= 0 ? o.maxSeconds : (o.headless ? kHeadlessDefaultLimit : -1);
    Trace::SetListener([this](const nlohmann::json& e) {
        const std::string ev = e.value("ev", "");
        if (ev == EngineEvents::kSceneLoaded) {
            lastScene_ = e.value("name", "");
            ++scenesLoaded_;
        } else if (ev == EngineEvents::kWindow && recorder_.isOpen())
            recording_.screen = std::make_pair(std::make_pair(e.value("width", 0), e.value("height", 0)), e.value("fullscreen", false));
        if (autoplay_) autoplay_->OnTrace(e);
    });
    UseScreen(o.screenWidth, o.screenHeight);
    UseContent(o.contentDir.empty() ? DefaultContentDir() : o.contentDir);
    if (std::string err = LoadStartScenes(o.scene); !err.empty()) return err;
    // Escape's pause menu, made once and kept over every scene the run loads.
    if (GameObject* menu = SceneLibrary::Default().Template("PauseMenu")) DontDestroyOnLoad(Instantiate(menu));
    if (o.levelNumber) {
        // The splash's GameData is awake now and loads the save before the first frame; it moves
        // the record to this level number and writes it through the save file, as a win would.
        GameData* data = GameData::sharedInstance.get();
        if (!data) return "--level-number: this content keeps no save record (no GameData in the splash scene)";
        data->startAtLevelNumber = *o.levelNumber;
    }
    if (o.dev) InstallDevTools();
    return {};
}

bool Session::BeforeFrame() {
    // The run's own clock: frames of real time, which keep counting while the game is paused
    // (time scale 0), so a paused run still ends and scripted keys can unpause it.
    const double t = Time::unscaledTime();
    // A scene, template or level record that does not read would play as an empty screen or a
    // level without logs. At the start the run stops on it (the problem is reported with its
    // file and place); at a level change (a file being rewritten in place by an editor or the
    // generator) the player stays in the game: the level they were playing starts again and the
    // problem shows on screen.
    const std::string active = SceneManager::activeSceneName();
    if (std::optional<SceneLibrary::Unreadable> bad = SceneLibrary::Default().TakeUnreadable()) {
        const std::string old = active != currentLevel_ ? currentLevel_ : previousLevel_;
        if (old.empty() || !IsLevel(old) || !SceneManager::Has(old)) {
            failed_ = true;
            endReason_ = "unreadable " + bad->kind;
            return false;
        }
        const std::string text = bad->problem.ToString() + "\n" + old + " starts again";
        Debug::LogError(old + " starts again: " + bad->problem.file + " could not be read");
        ContentProblemBanner::Show(text);
        SceneManager::LoadScene(old);
        if (active != currentLevel_) previousLevel_.clear();
        currentLevel_ = old;
    } else if (active != currentLevel_) {
        if (IsLevel(currentLevel_)) previousLevel_ = currentLevel_;
        currentLevel_ = active;
    }
    if (replay_) {
        // Exactly the recorded frames, each with the input it delivered, and the recorded ending.
        if (replayFrame_ >= replay_->frames.size()) {
            endReason_ = replay_->endReason.empty() ? "end of an unfinished recording" : replay_->endReason;
            return false;
        }
        const ReplayFrame& f = replay_->frames[replayFrame_];
        if (f.screen) {
            Input::SetScreenSize(f.screen->first.first, f.screen->first.second);
            Trace::Emit(EngineEvents::kWindow, {{"width", f.screen->first.first}, {"height", f.screen->first.second}, {"fullscreen", f.screen->second}});
        }
        for (const auto& [key, down] : f.keys) down ? Input::QueueKeyDown(key) : Input::QueueKeyUp(key);
        for (const PointerEvent& e : f.pointer) Input::QueuePointer(e);
        return true;
    }
    ReadGame();
    const std::string& u = opts_.until;
    if ((u == "win" && lastState_ == "Win") || (u == "lose" && lastState_ == "Lose") ||
        (u == "end" && (lastState_ == "Win" || lastState_ == "Lose"))) {
        endReason_ = "until " + opts_.until;
        return false;
    }
    if (maxSeconds_ >= 0 && t + 1e-9 >= maxSeconds_) {
        endReason_ = "time limit";
        return false;
    }
    script_.Feed(t);
    if (autoplay_) autoplay_->Frame(t);
    return true;
}

void Session::ReadGame() const {
    // Between level scenes (the splash, a scene being replaced) the last level's word stands.
    const GameStanding now = CurrentStanding();
    if (now.state.empty()) return;
    lastState_ = now.state;
    if (lastState_ == "Win") lastScore_ = now.score;
}

const std::string& Session::lastState() const {
    ReadGame();
    return lastState_;
}

Session::~Session() {
    autoplay_.reset();
    Engine::Get().Shutdown();  // the log file closed too, before its folder may go
    // A replay's own data folder (the save, backup, preferences and log it played with).
    if (!replayDataDir_.empty()) {
        std::error_code ec;
        fs::remove_all(replayDataDir_, ec);
    }
}

// In a replay this reads the same entry BeforeFrame just queued, because the index moves only in
// AfterFrame. Past the last frame it falls back to the real delta.
double Session::FrameDelta(double realDelta) {
    if (replay_) return replayFrame_ < replay_->frames.size() ? replay_->frames[replayFrame_].dt : realDelta;
    recording_.dt = realDelta;
    return realDelta;
}

void Session::AfterFrame() {
    if (replay_) ++replayFrame_;
    if (!recorder_.isOpen()) return;
    recorder_.WriteFrame(recording_);
    ++framesRecorded_;
    // Starting from an empty frame keeps a screen change from being written again with every later
    // frame.
    recording_ = ReplayFrame{};
}

void Session::Finish(const std::string& reason, double wall) {
    const double t = Time::time();
    Trace::Emit(SessionEvents::kEnd, {{"reason", reason}});
    Trace::SetListener(nullptr);
    // Every output asked for is whole, or said not to be (and the run exits 1).
    if (std::string err = Trace::Close(); !err.empty()) {
        std::fprintf(stderr, "timberyard: --trace: %s\n", err.c_str());
        outputFailed_ = true;
    }
    Trace::SetPathAlias("", "");
    Input::SetDeliveryObserver(nullptr);
    if (recorder_.isOpen())
        if (std::string err = recorder_.Finish(reason, framesRecorded_); !err.empty()) {
            std::fprintf(stderr, "timberyard: --record: %s\n", err.c_str());
            outputFailed_ = true;
        }
    if (!opts_.checkTrace.empty()) CheckTrace();
    Debug::OpenLogFile("");
    ReadGame();
    std::string result = lastState_ == "Win"    ? "won, score " + std::to_string(static_cast<long long>(lastScore_)) + " ft"
                         : lastState_ == "Lose" ? std::string("lost")
                                                : "not finished (state " + lastState_ + ")";
    if (autoplay_)
        if (const std::string said = autoplay_->Summary(); !said.empty())
            std::printf("Timberyard: player %s: %s\n", opts_.autoplay.c_str(), said.c_str());
    std::printf("Timberyard: %s %s; ended by %s after %.1f game s (%.2f s real, %.0fx real time)\n",
                lastScene_.empty() ? "no scene" : lastScene_.c_str(), result.c_str(), reason.c_str(), t, wall,
                wall > 0 ? t / wall : 0.0);
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------------
// Recording and replaying
// ---------------------------------------------------------------------------------------------

std::string Session::SetupReplay(RunOptions& o) {
    std::string err;
    std::optional<Replay> r = ReadReplay(o.replayFile, &err);
    if (!r) return err;
    const std::string digest = ContentDigest(o.contentDir);
    if (r->header.contentDigest != digest)
        return o.replayFile + ": recorded with other content (digest " + r->header.contentDigest + ", this content " + digest +
               "); re-record it against this content";
    // A folder of its own, holding the save and preferences the session started from: replaying
    // never touches the player's own files.
    std::string dir = (fs::temp_directory_path() / "timberyard-replay-XXXXXX").string();
    if (!::mkdtemp(dir.data())) return o.replayFile + ": no folder to replay in: " + std::strerror(errno);
    replayDataDir_ = dir;
    for (const auto& [name, bytes] : r->header.files) {
        std::ofstream out(fs::path(dir) / name, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return o.replayFile + ": cannot write " + name + " to " + dir;
    }
    o.dataDir = dir;
    o.seed = r->header.seed;
    o.scene = r->header.scene;
    o.screenWidth = r->header.screenWidth;
    o.screenHeight = r->header.screenHeight;
    o.dev = r->header.dev;
    o.levelNumber = r->header.levelNumber;
    o.autoplay.clear();
    o.inputFile.clear();
    o.until.clear();
    o.maxSeconds = -1;  // the recording says when it ends
    o.recordByDefault = false;
    replay_ = std::move(r);
    return {};
}

std::string Session::SetupRecording(const RunOptions& o, uint64_t seed) {
    std::string path = o.recordFile;
    if (path.empty()) {
        // A --dev window run keeps its last five sessions in DATA/replays.
        const fs::path dir = fs::path(DataFolder::Path()) / "replays";
        std::error_code ec;
        fs::create_directories(dir, ec);
        std::vector<fs::path> old;
        for (const auto& e : fs::directory_iterator(dir, ec))
            if (e.path().extension() == ".tyreplay") old.push_back(e.path());
        // The names hold a zero-padded timestamp, year first, so alphabetical order is also age
        // order, oldest in front.
        std::sort(old.begin(), old.end());
        // Trims to four so that the new file makes five: with seven present, the three oldest go.
        // The list entry is erased even if the removal fails, so the loop always ends.
        while (old.size() >= 5) {
            fs::remove(old.front(), ec);
            old.erase(old.begin());
        }
        char stamp[32];
        const std::time_t now = std::time(nullptr);
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
        path = (dir / ("session-" + std::string(stamp) + ".tyreplay")).string();
    }
    ReplayHeader h;
    h.seed = seed;
    h.scene = o.scene;
    h.screenWidth = o.screenWidth;
    h.screenHeight = o.screenHeight;
    h.dev = o.dev;
    h.levelNumber = o.levelNumber;
    h.contentDigest = ContentDigest(o.contentDir);
    // Taken before any scene loads, so the copy holds the save as the session found it, and
    // SetupReplay can put it back.
    h.files = SnapshotDataFiles(DataFolder::Path());
    std::string err;
    if (!recorder_.Open(path, h, &err)) return "--record: " + err;
    // Each delivery replaces the pending frame's input, which AfterFrame then writes out.
    Input::SetDeliveryObserver([this](const std::vector<std::pair<std::string, bool>>& keys, const std::vector<PointerEvent>& pointer) {
        recording_.keys = keys;
        recording_.pointer = pointer;
    });
    return {};
}

// Names the first line where the replayed trace and the stored one part.
void Session::CheckTrace() {
    const std::string mine = opts_.traceFile.empty() ? replayTrace_ : opts_.traceFile;
    std::ifstream a(opts_.checkTrace), b(mine);
    if (!a) {
        std::fprintf(stderr, "timberyard: --check: cannot read %s\n", opts_.checkTrace.c_str());
        checkFailed_ = true;
        return;
    }
    std::string want, got;
    for (long line = 1;; ++line) {
        // Both files are read on every pass, so they stay in step. If the stored trace has three
        // lines and the replayed one four, the fourth pass finds only one line and reports the
        // difference.
        const bool moreA = static_cast<bool>(std::getline(a, want)), moreB = static_cast<bool>(std::getline(b, got));
        if (!moreA && !moreB) break;
        if (moreA && moreB && want == got) continue;
        checkFailed_ = true;
        auto frameOf = [](const std::string& l) {
            // With exceptions off, a line that is not valid JSON gives a discarded value, which is
            // no object, and the frame shows as "?".
            nlohmann::json j = nlohmann::json::parse(l, nullptr, false);
            return j.is_object() ? std::to_string(j.value("frame", -1)) + " (" + j.value("ev", std::string("?")) + ")" : std::string("?");
        };
        std::fprintf(stderr, "timberyard: replay differs from %s at line %ld, frame %s:\n  stored:   %s\n  replayed: %s\n",
                     opts_.checkTrace.c_str(), line, moreA ? frameOf(want).c_str() : (moreB ? frameOf(got).c_str() : "?"),
                     moreA ? want.c_str() : "(nothing: the stored trace ends here)",
                     moreB ? got.c_str() : "(nothing: the replayed trace ends here)");
        break;
    }
    // Only the temporary trace is deleted; a file named with --trace stays.
    if (!replayTrace_.empty()) {
        std::error_code ec;
        fs::remove(replayTrace_, ec);
    }
    if (!checkFailed_) std::printf("Timberyard: replay matches %s\n", opts_.checkTrace.c_str());
}
