// `timberyard balance`: see Balance.h.
//
//   run set      the catalogue, planning and sharding
//   run record   reading one run's trace
//   runner       child processes, the wall-clock guard, the progress bar
//   summary      Wilson intervals, percentiles, groups, the table
//   commands     balance and balance merge
#include "app/Balance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "app/Boot.h"
#include "app/Commands.h"
#include "app/Session.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/UsableCores.h"
#include "game/GameEvents.h"

// POSIX leaves this declaration to the program. Launch passes it on, so each run inherits this
// process's environment.
extern char** environ;

namespace fs = std::filesystem;
using nlohmann::json;

// =============================================================================================
// Run set
// =============================================================================================

namespace {

// Finds the LevelManager's list of level records anywhere in the splash scene's objects.
const json* FindCatalogueList(const json& objects) {
    // Searches depth first and stops at the first match. The result points into the given JSON, so
    // it is valid only while that document lives; null means that no object here or below has the
    // list.
    if (!objects.is_array()) return nullptr;
    for (const json& o : objects) {
        if (o.contains("components") && o["components"].is_array())
            for (const json& c : o["components"])
                if (c.contains("LevelManager") && c["LevelManager"].contains("levels")) return &c["LevelManager"]["levels"];
        if (o.contains("children"))
            if (const json* found = FindCatalogueList(o["children"])) return found;
    }
    return nullptr;
}

// Only a regular file is read (a FIFO under the name would be waited on for ever), up to the
// size the game reads content with.
bool ReadJsonFile(const fs::path& file, json& out, std::string& error) {
    FileRead read = ReadWholeFile(file.string(), size_t{64} << 20);
    if (!read) {
        error = read.error;
        return false;
    }
    out = json::parse(read.bytes.begin(), read.bytes.end(), nullptr, false);
    if (out.is_discarded()) {
        error = file.string() + ": not valid JSON";
        return false;
    }
    return true;
}

}  // namespace

std::vector<std::string> CatalogueScenes(const std::string& contentDir, std::string& error) {
    const fs::path content(contentDir);
    json splash;
    if (!ReadJsonFile(content / "scenes" / "Splash.json", splash, error)) return {};
    const json* list = splash.contains("objects") ? FindCatalogueList(splash["objects"]) : nullptr;
    if (!list || !list->is_array()) {
        error = (content / "scenes" / "Splash.json").string() + ": no LevelManager with a list of levels";
        return {};
    }
    std::vector<std::string> scenes;
    for (const json& name : *list) {
        if (!name.is_string()) continue;
        json record;
        const fs::path file = content / "levels" / (name.get<std::string>() + ".json");
        if (!ReadJsonFile(file, record, error)) return {};
        if (!record.is_object() || !record.value("sceneName", json()).is_string()) {
            error = file.string() + ": /sceneName: a level record names its scene";
            return {};
        }
        scenes.push_back(record["sceneName"].get<std::string>());
    }
    return scenes;
}

const std::vector<std::string>& HoldPositions() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (int i = -5; i <= 5; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "hold:%g", i / 5.0);
            v.push_back(name);
        }
        return v;
    }();
    return names;
}

std::vector<BalanceRun> PlanRuns(const BalanceOptions& o, const std::vector<std::string>& catalogue) {
    std::vector<std::string> scenes = o.all ? catalogue : o.scenes;
    std::vector<BalanceRun> runs;
    size_t index = 0;
    for (const std::string& scene : scenes) {
        int levelNumber = 0;
        if (o.levelNumber) {
            levelNumber = *o.levelNumber;
        } else if (auto at = std::find(catalogue.begin(), catalogue.end(), scene); at != catalogue.end()) {
            levelNumber = static_cast<int>(at - catalogue.begin()) + 1;
        }
        for (const std::string& asked : o.policies) {
            const bool holds = asked == "holds";
            for (const std::string& policy : holds ? HoldPositions() : std::vector<std::string>{asked})
                for (int i = 0; i < o.runs; ++i, ++index)
                    if (index % static_cast<size_t>(o.shardCount) == static_cast<size_t>(o.shardIndex - 1))
                        runs.push_back({index, scene, levelNumber, policy, o.seed + static_cast<unsigned long long>(i),
                                        holds ? "holds" : ""});
        }
    }
    return runs;
}

// =============================================================================================
// Run record
// =============================================================================================

json RunRecord(const BalanceRun& run, const ChildEnd& end, const std::vector<json>& trace, double limitSeconds) {
    json r = {{"run", run.index},
              {"scene", run.scene},
              {"levelNumber", run.levelNumber ? json(run.levelNumber) : json(nullptr)},
              {"policy", run.policy},
              {"seed", run.seed}};
    if (!run.of.empty()) r["of"] = run.of;

    std::string lastState, endReason;
    bool ended = false;
    double tStart = -1, tSecond = -1, tThird = -1, tOutcome = -1, tEnd = 0;
    int shot = 0, inStack = 0, placed = 0, inTower = 0;
    double score = 0;
    json layout = {{"phase1", nullptr}, {"phase2", nullptr}};
    std::map<std::string, int> lost = {{"fire", 0}, {"pit", 0}, {"deadzone", 0}};
    std::vector<std::string> gateOrder;
    std::map<std::string, json> gates;
    for (const json& e : trace) {
        const std::string ev = e.value("ev", "");
        const double t = e.value("t", 0.0);
        tEnd = std::max(tEnd, t);
        if (ev == GameEvents::kState) {
            lastState = e.value("value", "");
            if (lastState == "Win" || lastState == "Lose") tOutcome = t;
        } else if (ev == GameEvents::kPhase) {
            const std::string v = e.value("value", "");
            // A level restarted in the same run starts its phases over.
            if (v == "First") tStart = t, tSecond = tThird = tOutcome = -1;
            if (v == "Second") tSecond = t;
            if (v == "Third") tThird = t;
        } else if (ev == GameEvents::kLayout) {
            layout = {{"phase1", e.value("phase1", json(nullptr))}, {"phase2", e.value("phase2", json(nullptr))}};
        } else if (ev == GameEvents::kShot) {
            if (e.value("phase", "") == "First") ++shot;
        } else if (ev == GameEvents::kCaught) {
            const std::string by = e.value("by", "");
            const int count = e.value("count", 0);
            if (by == "stack") inStack = std::max(inStack, count);
            if (by == "item") placed = std::max(placed, count);
            if (by == "tower") inTower = std::max(inTower, count);
        } else if (ev == GameEvents::kGate) {
            const std::string name = e.value("gate", "");
            if (!gates.count(name)) gateOrder.push_back(name);
            gates[name] = {{"gate", name}, {"multiplyValue", e.value("multiplyValue", 0)}, {"cuts", 0}};
        } else if (ev == GameEvents::kCut) {
            const std::string name = e.value("gate", "");
            if (gates.count(name)) gates[name]["cuts"] = e.value("count", 0);
        } else if (ev == GameEvents::kLogLost) {
            ++lost[e.value("by", "deadzone")];
        } else if (ev == EngineEvents::kAnalytics && e.value("report", "") == "level_finished") {
            score = e.value("score", 0.0);
        } else if (ev == SessionEvents::kEnd) {
            ended = true;
            endReason = e.value("reason", "");
        }
    }

    // The result: what the game decided, else why it did not.
    std::string result, message;
    if (end.killedAtLimit) {
        result = "stalled";
        message = "killed after " + std::to_string(static_cast<int>(limitSeconds)) + " s of wall time";
    } else if (!end.exited) {
        result = "crashed";
        message = std::string("killed by signal ") + std::to_string(end.signal) + " (" + strsignal(end.signal) + ")";
    } else if (end.exitCode != 0) {
        result = "crashed";
        message = "exit " + std::to_string(end.exitCode) + (end.lastOutput.empty() ? "" : ": " + end.lastOutput);
    } else if (!ended) {
        result = "crashed";
        message = "the trace has no end";
    } else if (lastState == "Win") {
        result = "win";
    } else if (lastState == "Lose") {
        result = "lose";
    } else {
        result = "stalled";
        message = "ended by " + endReason + " in state " + (lastState.empty() ? "none" : lastState);
    }
    r["result"] = result;
    r["layout"] = layout;

    // Seconds of each phase: from its start to the next phase, the win or loss, or the run's end.
    const double stop = tOutcome >= 0 ? tOutcome : tEnd;
    auto span = [](double from, double to) { return from < 0 ? json(nullptr) : json(std::round((to - from) * 1000) / 1000); };
    r["phaseSeconds"] = {{"first", span(tStart, tSecond >= 0 ? tSecond : stop)},
                         {"second", span(tSecond, tThird >= 0 ? tThird : stop)},
                         {"third", span(tThird, stop)}};
    r["seconds"] = tStart < 0 ? json(nullptr) : span(tStart, stop);
    r["logsShot"] = shot;
    r["logsInStack"] = inStack;
    r["logsPlaced"] = placed;
    r["logsInTower"] = inTower;
    json gateList = json::array();
    for (const std::string& name : gateOrder) gateList.push_back(gates[name]);
    r["gates"] = gateList;
    r["gatesPassed"] = std::count_if(gateList.begin(), gateList.end(), [](const json& g) { return g["cuts"].get<int>() > 0; });
    r["lost"] = lost;
    r["score"] = result == "win" ? score : 0.0;
    // "Timberyard: player lanes: 4 lane changes, at -0.86 of the reach at truck 1's last shot, 0.4 finger
    // turns a second"
    if (const size_t at = end.playerLine.find(": ", 19); at != std::string::npos) {
        int changes = 0;
        float reach = 0, turns = 0;
        int burst = 0;
        const int n = std::sscanf(end.playerLine.c_str() + at + 2,
                                  "%d lane changes, at %f of the reach at truck 1's last shot, %f finger turns a second, "
                                  "at most %d in one",
                                  &changes, &reach, &turns, &burst);
        if (n >= 1) r["laneChanges"] = changes;
        if (n >= 2) r["reachAtLastShot"] = std::round(static_cast<double>(reach) * 100) / 100;
        if (n >= 3) r["fingerTurnsPerSecond"] = std::round(static_cast<double>(turns) * 100) / 100;
        if (n >= 4) r["mostFingerTurnsInASecond"] = burst;
        // The human players add "..., 12 decisions, 4 of them a wrong lane".
        int decisions = 0, wrong = 0;
        if (const size_t d = end.playerLine.find(" in one, "); d != std::string::npos &&
            std::sscanf(end.playerLine.c_str() + d + 9, "%d decisions, %d of them a wrong lane", &decisions, &wrong) == 2) {
            r["decisions"] = decisions;
            r["wrongLanes"] = wrong;
        }
    }
    if (!message.empty()) r["message"] = message;
    r["wallSeconds"] = std::round(end.wallSeconds * 1000) / 1000;
    return r;
}

// =============================================================================================
// Runner
// =============================================================================================

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    BalanceRun run;
    pid_t pid = -1;
    Clock::time_point started;
    fs::path dir;
    bool killed = false;
    int worker = -1;  // the prepared worker that forked it; -1: started as a program of its own
};

// The path is used as the run's argv[0]; a bare name stands in when the link cannot be read.
std::string SelfBinary() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("timberyard") : self.string();
}

// The reason a run gives for stopping: its last error line ("timberyard: ..."; the usage that
// follows a refused option says nothing), else its last line.
std::string LastLine(const fs::path& file, std::string* playerLine = nullptr) {
    std::ifstream in(file);
    std::string line, last, error;
    while (std::getline(in, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        last = line;
        if (playerLine && line.rfind("Timberyard: player ", 0) == 0) *playerLine = line;
        if (line.rfind("timberyard: ", 0) == 0) error = line;
    }
    if (!error.empty()) last = error;
    if (last.size() > 300) last = last.substr(0, 300) + "...";
    return last;
}

// A missing file gives an empty list, which RunRecord reports as a crash if the process itself
// exited with 0.
std::vector<json> ReadTrace(const fs::path& file) {
    std::vector<json> events;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // A run killed mid-line leaves a partial last line: what came before still counts.
        try {
            events.push_back(json::parse(line));
        } catch (const json::exception&) {
        }
    }
    return events;
}

// Starts one headless run in DIR (its data folder; the trace and output land beside it).
pid_t Launch(const BalanceOptions& o, const std::string& program, const std::string& binary, const BalanceRun& run,
             const fs::path& dir, std::string& error) {
    fs::create_directories(dir / "data");
    std::vector<std::string> args = {binary,          "--headless",
                                     "--scene",       run.scene,
                                     "--seed",        std::to_string(run.seed),
                                     "--autoplay",    run.policy,
                                     "--until",       "end",
                                     "--max-seconds", std::to_string(o.maxSeconds),
                                     "--data-dir",    (dir / "data").string(),
                                     "--trace",       (dir / "trace.jsonl").string(),
                                     "--content",     o.contentDir};
    if (run.levelNumber > 0) {
        args.push_back("--level-number");
        args.push_back(std::to_string(run.levelNumber));
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    const std::string out = (dir / "output.txt").string();
    const pid_t parent = ::getpid();
    // The run's own wall-clock guard, a little after the runner's: a run outlives neither the
    // limit nor the runner, even one killed outright (SIGKILL leaves the runner no word).
    const unsigned guard = static_cast<unsigned>(std::min(o.maxSeconds, 1e6)) + 10;
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = program + ": " + std::strerror(errno);
        return -1;
    }
    if (pid == 0) {
        // Only calls that are safe between fork and exec from here on.
        ::setpgid(0, 0);  // a group of its own, so a kill takes whatever the run started with it
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);  // the runner died before the line above
        ::alarm(guard);
        const int in = ::open("/dev/null", O_RDONLY);
        const int log = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || log < 0) ::_exit(127);
        ::dup2(in, 0);
        ::dup2(log, 1);
        ::dup2(log, 2);
        ::execve(program.c_str(), argv.data(), environ);
        ::_exit(127);
    }
    // The group is set from both sides, so a kill straight after the fork finds it.
    ::setpgid(pid, pid);
    return pid;
}

// ---------------------------------------------------------------------------------------------
// Prepared workers
// ---------------------------------------------------------------------------------------------
//
// Starting the program for every run costs more than many runs play (reading and building the
// scenes, linking): a worker reads the content and loads one level once, then forks each of
// that level's runs from there; a run only sets its seed, data folder, trace and player. Its
// runs are the worker's children, so the worker says when each one started and ended.

struct WorkerMessage {
    enum Kind : int32_t { kReady, kRefused, kStarted, kEnded } kind;
    int32_t pid = 0;
    int32_t status = 0;  // as waitpid gives it
};

struct Worker {
    std::string scene;
    pid_t pid = -1;
    int ask = -1;     // the runner's end: the place of the next run in the run set
    int answer = -1;  // the runner's end: messages
    bool usable = false;
    bool gone = false;
    std::string why;  // why the level could not be prepared
};

void NoOp(int) {}

void Send(int fd, WorkerMessage m) {
    while (::write(fd, &m, sizeof m) < 0 && errno == EINTR) {
    }
}

// The run's own process, forked from a prepared worker: the same guards as a run started as a
// program, then the run as the command line would have asked for it.
[[noreturn]] void PlayForkedRun(const BalanceOptions& o, const BalanceRun& run, const fs::path& dir, pid_t worker,
                                unsigned guard, const sigset_t& mask) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != worker) ::_exit(127);
    ::alarm(guard);
    ::signal(SIGCHLD, SIG_DFL);
    ::sigprocmask(SIG_SETMASK, &mask, nullptr);
    const int in = ::open("/dev/null", O_RDONLY);
    const int log = ::open((dir / "output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || log < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(log, 1);
    ::dup2(log, 2);
    ::close(in);
    ::close(log);
    RunOptions r;
    r.headless = true;
    r.scene = run.scene;
    r.seed = run.seed;
    r.autoplay = run.policy;
    r.until = "end";
    // As the program would read it from its command line.
    r.maxSeconds = std::stod(std::to_string(o.maxSeconds));
    r.dataDir = (dir / "data").string();
    r.traceFile = (dir / "trace.jsonl").string();
    r.contentDir = o.contentDir;
    if (run.levelNumber > 0) r.levelNumber = run.levelNumber;
    const int code = PlayCommand(r);
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(code);
}

[[noreturn]] void WorkerMain(const BalanceOptions& o, const std::vector<BalanceRun>& runs, const fs::path& scratch,
                             const std::string& scene, int ask, int answer, pid_t runner, unsigned guard) {
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != runner) ::_exit(127);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) ::signal(sig, SIG_DFL);
    // Only its own two pipe ends: another worker's would keep that one from hearing the end.
    for (int fd = 3; fd < 1024; ++fd)
        if (fd != ask && fd != answer) ::close(fd);
    Debug::SetEchoInfo(false);  // as a run keeps it; the load's warnings still reach the terminal
    if (std::string why = PrepareStartScenes(o.contentDir, scene); !why.empty()) {
        // Slower, never different: its runs each start as a program of their own.
        std::fprintf(stderr, "timberyard balance: %s: each run loads it itself (%s)\n", scene.c_str(), why.c_str());
        std::fflush(stderr);
        Send(answer, {WorkerMessage::kRefused});
        ::_exit(0);
    }
    Send(answer, {WorkerMessage::kReady});

    // SIGCHLD wakes the wait below and nothing else.
    struct sigaction chld {};
    chld.sa_handler = NoOp;
    sigemptyset(&chld.sa_mask);
    sigaction(SIGCHLD, &chld, nullptr);
    sigset_t blocked, open;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGCHLD);
    sigprocmask(SIG_BLOCK, &blocked, &open);
    sigset_t waiting = open;
    sigdelset(&waiting, SIGCHLD);

    int children = 0;
    bool asked = true;
    for (;;) {
        int status = 0;
        for (pid_t pid; (pid = ::waitpid(-1, &status, WNOHANG)) > 0; --children)
            Send(answer, {WorkerMessage::kEnded, pid, status});
        if (!asked && children == 0) ::_exit(0);
        pollfd p{asked ? ask : -1, POLLIN, 0};
        if (::ppoll(&p, 1, nullptr, &waiting) <= 0 || !(p.revents & (POLLIN | POLLHUP))) continue;
        uint64_t at = 0;
        const ssize_t n = ::read(ask, &at, sizeof at);
        if (n == 0 || (n < 0 && errno != EINTR)) {
            asked = false;
            continue;
        }
        if (n != sizeof at || at >= runs.size()) continue;
        const BalanceRun& run = runs[at];
        const pid_t self = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ask);
            ::close(answer);
            PlayForkedRun(o, run, scratch / ("run-" + std::to_string(run.index)), self, guard, open);
        }
        if (pid > 0) {
            ::setpgid(pid, pid);
            ++children;
        }
        Send(answer, {WorkerMessage::kStarted, pid > 0 ? pid : -errno});
    }
}

// Starts the worker for SCENE and waits for it to have loaded it.
Worker StartWorker(const BalanceOptions& o, const std::vector<BalanceRun>& runs, const fs::path& scratch,
                   const std::string& scene, unsigned guard) {
    Worker w;
    w.scene = scene;
    int toWorker[2], fromWorker[2];
    if (::pipe2(toWorker, O_CLOEXEC) != 0) return w;
    if (::pipe2(fromWorker, O_CLOEXEC) != 0) {
        ::close(toWorker[0]);
        ::close(toWorker[1]);
        return w;
    }
    std::fflush(nullptr);  // nothing buffered here is written twice
    const pid_t runner = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) WorkerMain(o, runs, scratch, scene, toWorker[0], fromWorker[1], runner, guard);
    ::close(toWorker[0]);
    ::close(fromWorker[1]);
    w.ask = toWorker[1];
    w.answer = fromWorker[0];
    if (pid < 0) {
        w.gone = true;
        return w;
    }
    ::setpgid(pid, pid);
    w.pid = pid;
    WorkerMessage m{};
    ssize_t n;
    while ((n = ::read(w.answer, &m, sizeof m)) < 0 && errno == EINTR) {
    }
    w.usable = n == sizeof m && m.kind == WorkerMessage::kReady;
    ::fcntl(w.answer, F_SETFL, O_NONBLOCK);
    return w;
}

// Closes the worker's orders: it ends once its last run has.
void RetireWorker(Worker& w) {
    if (w.ask >= 0) ::close(w.ask);
    w.ask = -1;
}

// The progress line on standard error: a bar, runs done of total, runs per second, time left.
class Progress {
public:
    explicit Progress(size_t total) : total_(total), start_(Clock::now()), tty_(isatty(2)) {}

    void Show(size_t done, bool last = false) {
        const auto now = Clock::now();
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        // A terminal gets a line redrawn ten times a second; a log file a line per tenth of the work.
        if (tty_) {
            if (!last && now - shown_ < std::chrono::milliseconds(100)) return;
        } else {
            // With 250 runs the step is 25, so lines appear at 0, 25, 50 and so on; with fewer
            // than 20 runs each finished run gets a line.
            const size_t step = std::max<size_t>(1, total_ / 10);
            if (!last && done / step == lastStep_) return;
            lastStep_ = done / step;
        }
        shown_ = now;
        const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
        // Assumes that the rest goes at the average rate so far: 50 of 200 runs in 12.5 s is 4
        // runs/s, which leaves 150 / 4, about 38 s.
        const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0;
        constexpr int kWidth = 30;
        // Whole-number division rounds down, so the bar is full only when all runs are done: 50 of
        // 200 fills 7 of 30. An empty batch shows a full bar instead of dividing by zero.
        const int filled = total_ ? static_cast<int>(kWidth * done / total_) : kWidth;
        std::string bar(static_cast<size_t>(filled), '#');
        bar.resize(kWidth, '-');
        // On a terminal the line starts with a carriage return and has no newline, so the next one
        // overwrites it. The last line ends with a newline and shows the time taken instead of the
        // time left.
        std::fprintf(stderr, "%s[%s] %zu/%zu runs  %.1f runs/s  %s %.0f s%s", tty_ ? "\r" : "", bar.c_str(), done,
                     total_, rate, last ? "took" : "left", last ? elapsed : left, tty_ && !last ? "" : "\n");
        std::fflush(stderr);
    }

private:
    size_t total_;
    Clock::time_point start_, shown_{};
    bool tty_;
    // The largest size_t matches no real step, so the call with 0 runs done also prints a line.
    size_t lastStep_ = static_cast<size_t>(-1);
};

// Set by Ctrl-C or a job manager's SIGTERM: the runs are in groups of their own and would not
// hear it, so the runner stops them and itself.
volatile sig_atomic_t stopRequested = 0;

// Only sets the flag, since little else is allowed inside a signal handler. RunAll's loop polls it
// and does the killing and tidying.
void RequestStop(int) { stopRequested = 1; }

// Plays RUNS, at most JOBS at a time; RECORD is called with each finished run's line. False when
// the batch was stopped by a signal (the running runs are killed and not recorded).
bool RunAll(const BalanceOptions& o, const std::vector<BalanceRun>& runs, const fs::path& scratch,
            const std::function<void(const BalanceRun&, json)>& record) {
    // This program runs itself through /proc/self/exe: the very build the batch started with, even
    // if its file is rebuilt or removed while the batch plays.
    const std::string binary = o.binary.empty() ? SelfBinary() : o.binary;
    const std::string program = o.binary.empty() && fs::exists("/proc/self/exe") ? "/proc/self/exe" : binary;
    const int jobs = o.jobs > 0 ? o.jobs : UsableCores();
    const auto limit = std::chrono::duration<double>(o.maxSeconds);
    // A scratch folder of one's own (--data-dir) may keep every run's folder: its trace, output
    // and data, to look at one run closely.
    const char* keep = std::getenv("TIMBERYARD_KEEP_RUNS");
    const bool keepRuns = !o.dataDir.empty() && keep && *keep && std::string(keep) != "0";
    std::vector<Child> running;
    size_t next = 0, done = 0;
    Progress progress(runs.size());
    progress.Show(0);

    // Runs of this build are forked from a worker that has loaded their level; another program
    // (--binary) is started run by run.
    const bool prepared = o.binary.empty();
    const unsigned guard = static_cast<unsigned>(std::min(o.maxSeconds, 1e6)) + 10;
    std::vector<Worker> workers;
    std::map<pid_t, int> endedStatus;  // runs the workers said have ended, by pid
    // Reads what worker W said; false when it said nothing more.
    auto hear = [&](Worker& w, pid_t* started) {
        WorkerMessage m{};
        const ssize_t n = w.answer >= 0 ? ::read(w.answer, &m, sizeof m) : -1;
        if (n == 0) {
            ::close(w.answer);
            w.answer = -1;
            w.gone = true;
        }
        if (n != sizeof m) return false;
        if (m.kind == WorkerMessage::kEnded) endedStatus[m.pid] = m.status;
        if (m.kind == WorkerMessage::kStarted && started) *started = m.pid;
        return true;
    };
    // The worker for SCENE, started when the run set comes to it.
    auto workerFor = [&](const std::string& scene) -> int {
        if (!workers.empty() && workers.back().scene == scene) return static_cast<int>(workers.size()) - 1;
        if (!workers.empty()) RetireWorker(workers.back());
        workers.push_back(StartWorker(o, runs, scratch, scene, guard));
        return static_cast<int>(workers.size()) - 1;
    };
    auto launchForked = [&](int wi, size_t at, const fs::path& dir, std::string& error) -> pid_t {
        Worker& w = workers[static_cast<size_t>(wi)];
        fs::create_directories(dir / "data");
        const uint64_t place = at;
        if (::write(w.ask, &place, sizeof place) != sizeof place) {
            error = "the worker for " + w.scene + " stopped";
            return -1;
        }
        pid_t started = 0;
        while (!started && !w.gone) {
            pollfd p{w.answer, POLLIN, 0};
            ::poll(&p, 1, 1000);
            while (!started && hear(w, &started)) {
            }
        }
        if (started <= 0) {
            error = started < 0 ? std::string("fork: ") + std::strerror(-started) : "the worker for " + w.scene + " stopped";
            return -1;
        }
        return started;
    };

    auto finish = [&](Child& c, const ChildEnd& end) {
        json line = RunRecord(c.run, end, ReadTrace(c.dir / "trace.jsonl"), o.maxSeconds);
        std::error_code ec;
        if (!keepRuns) fs::remove_all(c.dir, ec);
        record(c.run, std::move(line));
        ++done;
        progress.Show(done, done == runs.size());
    };

    struct sigaction stop {};
    stop.sa_handler = RequestStop;
    sigemptyset(&stop.sa_mask);
    // Every signal that ends a batch from outside stops the runs with it (a closed terminal's
    // SIGHUP and Ctrl-\\'s SIGQUIT as much as Ctrl-C); SIGKILL is met by the runs' own guards.
    const int stopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    struct sigaction old[4] {};
    for (int i = 0; i < 4; ++i) sigaction(stopSignals[i], &stop, &old[i]);

    while ((next < runs.size() || !running.empty()) && !stopRequested) {
        while (running.size() < static_cast<size_t>(jobs) && next < runs.size()) {
            Child c;
            c.run = runs[next++];
            c.dir = scratch / ("run-" + std::to_string(c.run.index));
            std::string error;
            c.started = Clock::now();
            const int wi = prepared ? workerFor(c.run.scene) : -1;
            if (wi >= 0 && workers[static_cast<size_t>(wi)].usable) {
                c.worker = wi;
                c.pid = launchForked(wi, next - 1, c.dir, error);
            } else {
                c.pid = Launch(o, program, binary, c.run, c.dir, error);
            }
            if (c.pid < 0) {
                ChildEnd end;
                end.exited = true;
                end.exitCode = 127;
                end.lastOutput = error;
                finish(c, end);
                continue;
            }
            running.push_back(std::move(c));
        }
        bool reaped = false;
        for (Worker& w : workers) {
            while (hear(w, nullptr)) {
            }
            // A worker that is gone says nothing more of its runs; they went with it.
            if (!w.gone && w.pid > 0 && w.answer < 0) w.gone = true;
        }
        for (size_t i = 0; i < running.size();) {
            Child& c = running[i];
            int status = 0;
            pid_t r = 0;
            if (c.worker < 0) {
                r = waitpid(c.pid, &status, WNOHANG);
            } else if (auto said = endedStatus.find(c.pid); said != endedStatus.end()) {
                r = c.pid;
                status = said->second;
                endedStatus.erase(said);
            } else if (workers[static_cast<size_t>(c.worker)].gone) {
                r = c.pid;
                status = SIGKILL;  // as WIFSIGNALED reads it
            }
            const auto now = Clock::now();
            if (r == c.pid) {
                ChildEnd end;
                end.exited = WIFEXITED(status);
                end.exitCode = end.exited ? WEXITSTATUS(status) : 0;
                end.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
                end.killedAtLimit = c.killed;
                end.wallSeconds = std::chrono::duration<double>(now - c.started).count();
                end.lastOutput = LastLine(c.dir / "output.txt", &end.playerLine);
                finish(c, end);
                running.erase(running.begin() + static_cast<long>(i));
                reaped = true;
                continue;
            }
            // A run that hangs is killed at the limit and counts as stalled; the others go on.
            if (!c.killed && now - c.started > limit) {
                kill(-c.pid, SIGKILL);
                c.killed = true;
            }
            ++i;
        }
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    for (int i = 0; i < 4; ++i) sigaction(stopSignals[i], &old[i], nullptr);
    auto endWorkers = [&](bool kill) {
        for (Worker& w : workers) {
            RetireWorker(w);
            if (w.pid > 0) {
                if (kill) ::kill(-w.pid, SIGKILL);
                waitpid(w.pid, nullptr, 0);
            }
            if (w.answer >= 0) ::close(w.answer);
        }
        workers.clear();
    };
    if (!stopRequested) {
        endWorkers(false);
        return true;
    }
    for (Child& c : running) {
        kill(-c.pid, SIGKILL);
        if (c.worker < 0) waitpid(c.pid, nullptr, 0);
        std::error_code ec;
        fs::remove_all(c.dir, ec);
    }
    endWorkers(true);
    std::fprintf(stderr, "\ntimberyard balance: stopped after %zu of %zu runs\n", done, runs.size());
    return false;
}

}  // namespace

// =============================================================================================
// Summary
// =============================================================================================

Interval WilsonInterval(int wins, int n) {
    // With no runs nothing is known about the rate, so the interval is the whole range from 0 to
    // 1.
    if (n <= 0) return {0, 1};
    constexpr double z = 1.959963984540054;  // two-sided 95 %
    const double p = static_cast<double>(wins) / n, z2n = z * z / n;
    // The centre is pulled from the measured rate towards one half, more strongly for small n. For
    // 8 wins in 10 the rate is 0.8, the centre 0.717 and the half width 0.227, which gives 0.49 to
    // 0.94. For 10 in 10 it gives 0.72 to 1, where a plain normal interval would have no width at
    // all.
    const double centre = (p + z2n / 2) / (1 + z2n);
    const double half = z * std::sqrt(p * (1 - p) / n + z2n / (4 * n)) / (1 + z2n);
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Takes its own copy of the values because it sorts them; the caller's order is kept.
double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    // A position between two sorted values is interpolated: for 1, 2, 3, 4 and p = 90 it is 0.9 *
    // 3 = 2.7, so the result is 3 + 0.7 * (4 - 3) = 3.7. At p = 100 both neighbours are the last
    // value.
    const double at = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size() - 1);
    const size_t lo = static_cast<size_t>(std::floor(at)), hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (values[hi] - values[lo]) * (at - static_cast<double>(lo));
}

namespace {

// The 10th, 50th and 90th percentiles; nulls when there is nothing to spread.
json Spread(const std::vector<double>& v) {
    // Percentile would give 0 here, which would look like a measured value; null lets the table
    // print a dash.
    if (v.empty()) return {{"p10", nullptr}, {"median", nullptr}, {"p90", nullptr}};
    auto r3 = [](double x) { return std::round(x * 1000) / 1000; };
    return {{"p10", r3(Percentile(v, 10))}, {"median", r3(Percentile(v, 50))}, {"p90", r3(Percentile(v, 90))}};
}

std::string GroupKey(const json& r) {
    return r.value("scene", "") + "\n" + r["levelNumber"].dump() + "\n" + r.value("policy", "") + "\n" +
           r.value("of", "");
}

// The groups of a set's members, level by level, folded into one: the best member's, named.
json FoldSets(const json& groups) {
    json out = json::array();
    std::map<std::string, size_t> setAt;  // scene, level number, set -> its place in OUT
    for (const json& g : groups) {
        const std::string of = g.value("of", "");
        if (of.empty()) {
            out.push_back(g);
            continue;
        }
        const std::string key = g.value("scene", "") + "\n" + g["levelNumber"].dump() + "\n" + of;
        json member = {{"policy", g["policy"]}, {"winRate", g["winRate"]}, {"scoreMedian", g["score"]["median"]}};
        auto at = setAt.find(key);
        if (at == setAt.end()) {
            json folded = g;
            folded["best"] = g["policy"];
            folded["policy"] = of;
            folded["members"] = json::array({member});
            setAt[key] = out.size();
            out.push_back(folded);
            continue;
        }
        json& folded = out[at->second];
        folded["members"].push_back(member);
        auto median = [](const json& x) { return x["score"]["median"].is_number() ? x["score"]["median"].get<double>() : -1.0; };
        const double rate = g["winRate"].get<double>(), bestRate = folded["winRate"].get<double>();
        if (rate > bestRate || (rate == bestRate && median(g) > median(folded))) {
            json members = std::move(folded["members"]);
            folded = g;
            folded["best"] = g["policy"];
            folded["policy"] = of;
            folded["members"] = std::move(members);
        }
    }
    return out;
}

}  // namespace

json Summarise(const std::vector<json>& records) {
    std::vector<std::string> order;
    std::map<std::string, std::vector<const json*>> groups;
    for (const json& r : records) {
        const std::string key = GroupKey(r);
        if (!groups.count(key)) order.push_back(key);
        groups[key].push_back(&r);
    }
    json out = {{"runs", records.size()}, {"groups", json::array()}};
    for (const std::string& key : order) {
        const auto& runs = groups[key];
        std::map<std::string, int> results = {{"win", 0}, {"lose", 0}, {"stalled", 0}, {"crashed", 0}};
        std::vector<double> scores, seconds, laneChanges;
        std::map<std::string, std::vector<double>> phases;
        std::map<std::string, double> lost = {{"fire", 0}, {"pit", 0}, {"deadzone", 0}};
        for (const json* r : runs) {
            const std::string result = r->value("result", "crashed");
            ++results[result];
            if (result == "crashed") continue;  // says nothing about the level
            scores.push_back(r->value("score", 0.0));
            if (result == "stalled") continue;  // its times run to the limit, not to an outcome
            if ((*r)["seconds"].is_number()) seconds.push_back((*r)["seconds"].get<double>());
            if (r->contains("laneChanges")) laneChanges.push_back((*r)["laneChanges"].get<double>());
            for (const char* p : {"first", "second", "third"})
                if (r->contains("phaseSeconds") && (*r)["phaseSeconds"][p].is_number())
                    phases[p].push_back((*r)["phaseSeconds"][p].get<double>());
        }
        for (const json* r : runs)
            if (r->value("result", "crashed") != "crashed" && r->contains("lost"))
                for (auto& [kind, n] : (*r)["lost"].items()) lost[kind] += n.get<double>();
        // Crashed runs are left out of the rate: they tell about the program, not the level.
        const int played = static_cast<int>(runs.size()) - results["crashed"];
        const Interval ci = WilsonInterval(results["win"], played);
        json g = {{"scene", runs.front()->value("scene", "")},
                  {"levelNumber", (*runs.front())["levelNumber"]},
                  {"policy", runs.front()->value("policy", "")},
                  {"of", runs.front()->value("of", "")},
                  {"runs", runs.size()},
                  {"results", results},
                  {"winRate", played ? static_cast<double>(results["win"]) / played : 0.0},
                  {"winRateLow", ci.low},
                  {"winRateHigh", ci.high},
                  {"score", Spread(scores)},
                  {"seconds", Spread(seconds)},
                  {"laneChanges", Spread(laneChanges)},
                  {"scores", scores}};
        json phaseSpread = json::object();
        for (const char* p : {"first", "second", "third"}) phaseSpread[p] = Spread(phases[p]);
        g["phaseSeconds"] = phaseSpread;
        json lostPerRun = json::object();
        for (auto& [kind, total] : lost) lostPerRun[kind] = played ? std::round(total / played * 1000) / 1000 : 0.0;
        g["lostPerRun"] = lostPerRun;
        if (g["of"] == "") g.erase("of");
        out["groups"].push_back(g);
    }
    out["groups"] = FoldSets(out["groups"]);
    return out;
}

std::string SummaryTable(const json& summary) {
    std::ostringstream t;
    char line[512];
    std::snprintf(line, sizeof line, "%-12s %5s %-12s %5s  %-19s  %-21s  %-21s %7s %7s %5s\n", "level", "no.", "policy",
                  "runs", "win rate (95% CI)", "score p50 [p10-p90]", "seconds p50 [p10-p90]", "stalled", "crashed",
                  "lanes");
    t << line;
    for (const json& g : summary["groups"]) {
        const json& s = g["score"];
        const json& d = g["seconds"];
        const std::string number = g["levelNumber"].is_number() ? std::to_string(g["levelNumber"].get<int>()) : "-";
        char rate[64], score[64], secs[64];
        std::snprintf(rate, sizeof rate, "%3.0f%% [%3.0f-%3.0f%%]", 100 * g["winRate"].get<double>(),
                      100 * g["winRateLow"].get<double>(), 100 * g["winRateHigh"].get<double>());
        if (s["median"].is_number())
            std::snprintf(score, sizeof score, "%g [%g-%g]", s["median"].get<double>(), s["p10"].get<double>(),
                          s["p90"].get<double>());
        else
            std::snprintf(score, sizeof score, "-");
        if (d["median"].is_number())
            std::snprintf(secs, sizeof secs, "%.1f [%.1f-%.1f]", d["median"].get<double>(), d["p10"].get<double>(),
                          d["p90"].get<double>());
        else
            std::snprintf(secs, sizeof secs, "-");
        // A set shows which of its players did best: "holds (0.8)".
        std::string policy = g["policy"].get<std::string>();
        if (g.contains("best")) {
            const std::string best = g["best"].get<std::string>();
            policy += " (" + best.substr(best.find(':') + 1) + ")";
        }
        // The median of truck 1's lane changes, where the player says them.
        char lanes[16] = "-";
        if (g.contains("laneChanges") && g["laneChanges"]["median"].is_number())
            std::snprintf(lanes, sizeof lanes, "%g", g["laneChanges"]["median"].get<double>());
        std::snprintf(line, sizeof line, "%-12s %5s %-12s %5d  %-19s  %-21s  %-21s %7d %7d %5s\n",
                      g["scene"].get<std::string>().c_str(), number.c_str(), policy.c_str(),
                      g["runs"].get<int>(), rate, score, secs, g["results"]["stalled"].get<int>(),
                      g["results"]["crashed"].get<int>(), lanes);
        t << line;
    }
    return t.str();
}

// =============================================================================================
// Commands
// =============================================================================================

namespace {

constexpr const char* kScratchOwner = "runner.pid";

// Scratch folders of batches killed outright (SIGKILL, a power cut) would pile up in TMPDIR:
// those whose runner is gone are cleared by the next batch.
void SweepStaleScratch() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(fs::temp_directory_path(ec), ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("timberyard-balance-", 0) != 0 || name.size() != 25 || !e.is_directory(ec)) continue;
        std::ifstream in(e.path() / kScratchOwner);
        long pid = 0;
        if (!(in >> pid) || pid <= 0) continue;  // not ours, or still being set up
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        fs::remove_all(e.path(), ec);
    }
}

// The files and folder the batch will write, checked before the first run: a report folder that
// is a file or cannot be written is said at once, not after hours of runs.
std::string CheckOutputs(const BalanceOptions& o) {
    if (!o.outFile.empty())
        if (std::string why = CheckOutputPath(o.outFile); !why.empty()) return "--out: " + why;
    if (o.reportDir.empty()) return {};
    std::error_code ec;
    if (fs::exists(o.reportDir, ec) && !fs::is_directory(o.reportDir, ec))
        return "--report: " + o.reportDir + " is not a folder";
    if (FileStatus st = CreateFolders(o.reportDir); !st) return "--report: " + st.error;
    // Writing is the only sure test of a folder's permissions (root, read-only mounts, ACLs).
    std::string probe = (fs::path(o.reportDir) / ".timberyard-write-test-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return "--report: " + o.reportDir + " cannot be written: " + std::strerror(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    for (const char* name : {"summary.json", "index.html"})
        if (std::string why = CheckOutputPath((fs::path(o.reportDir) / name).string()); !why.empty()) return "--report: " + why;
    return {};
}

// Prints the table and writes the report: the end of both commands.
int Conclude(const BalanceOptions& o, const std::vector<json>& records) {
    // The table is printed before the report is tried, so a report that cannot be written still
    // leaves the results on screen. That failure returns 1.
    const json summary = Summarise(records);
    std::printf("%s", SummaryTable(summary).c_str());
    std::fflush(stdout);
    if (!o.reportDir.empty()) {
        std::string error = WriteReport(o.reportDir, summary, o.contentDir);
        if (!error.empty()) {
            std::fprintf(stderr, "timberyard balance: --report: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(stderr, "report: %s\n", (fs::path(o.reportDir) / "index.html").string().c_str());
    }
    return 0;
}

}  // namespace

int RunBalance(const BalanceOptions& given) {
    BalanceOptions o = given;
    std::string error;
    std::vector<std::string> catalogue = CatalogueScenes(o.contentDir, error);
    if (o.all && catalogue.empty()) {
        std::fprintf(stderr, "timberyard balance: --all: %s\n", error.c_str());
        return 2;
    }
    if (!o.all && o.scenes.empty()) {
        std::fprintf(stderr, "timberyard balance: name the levels with --scene NAME ... or take them all with --all\n");
        return 2;
    }
    std::vector<BalanceRun> runs = PlanRuns(o, catalogue);
    if (std::string why = CheckOutputs(o); !why.empty()) {
        std::fprintf(stderr, "timberyard balance: %s\n", why.c_str());
        return 2;
    }

    std::FILE* out = nullptr;
    if (!o.outFile.empty()) {
        out = std::fopen(o.outFile.c_str(), "w");
        if (!out) {
            std::fprintf(stderr, "timberyard balance: --out: %s cannot be written: %s\n", o.outFile.c_str(), std::strerror(errno));
            return 2;
        }
    }
    fs::path scratch;
    std::error_code ec;
    if (o.dataDir.empty()) {
        SweepStaleScratch();
        std::string pattern = (fs::temp_directory_path() / "timberyard-balance-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "timberyard balance: no temporary folder: %s\n", std::strerror(errno));
            if (out) std::fclose(out);
            return 2;
        }
        scratch = pattern;
        // Whose folder this is, for the next batch to clear it if this one is killed outright.
        std::ofstream(scratch / kScratchOwner) << ::getpid() << "\n";
    } else {
        scratch = o.dataDir;
        fs::create_directories(scratch, ec);
    }

    // Lines are written as runs finish, so a batch stopped halfway keeps what it did; the summary
    // takes them in the order of the run set. A line that cannot be written (a full disk) is
    // said at the end, with how many made it.
    std::vector<json> records(runs.size());
    std::map<size_t, size_t> slot;
    for (size_t i = 0; i < runs.size(); ++i) slot[runs[i].index] = i;
    size_t written = 0;
    int outError = 0;
    const bool complete = RunAll(o, runs, scratch, [&](const BalanceRun& run, json line) {
        if (out && !outError) {
            const std::string text = line.dump() + "\n";
            if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0)
                outError = errno ? errno : EIO;
            else
                ++written;
        }
        records[slot[run.index]] = std::move(line);
    });
    if (out && std::fclose(out) != 0 && !outError) outError = errno ? errno : EIO;
    if (o.dataDir.empty()) fs::remove_all(scratch, ec);
    if (outError) {
        std::fprintf(stderr, "timberyard balance: --out: %s could not be written (%s): %zu of %zu lines are in it\n",
                     o.outFile.c_str(), std::strerror(outError), written, runs.size());
        if (complete) Conclude(o, records);
        return 1;
    }
    if (!complete) return 130;
    return Conclude(o, records);
}

namespace {

// Why LINE of a run file is not a run as --out writes it (empty when it is one). Everything the
// summary and the table read is checked here, so a hand-edited or foreign file is an error with
// its place, never a crash further on.
std::string NotARun(const json& r) {
    if (!r.is_object()) return "not a run (a JSON object), but " + std::string(r.type_name());
    auto kind = [&](const char* key, const char* what, auto ok) -> std::string {
        if (!r.contains(key)) return std::string("no \"") + key + "\"";
        if (!ok(r[key])) return std::string("\"") + key + "\" must be " + what + ", not " + r[key].dump().substr(0, 40);
        return {};
    };
    auto whole = [](const json& v) { return v.is_number_unsigned() || (v.is_number_integer() && v.get<long long>() >= 0); };
    auto number = [](const json& v) { return v.is_number() && std::isfinite(v.get<double>()); };
    auto text = [](const json& v) { return v.is_string(); };
    // "run" orders shards back into one run set; a file written by hand may leave it out.
    if (r.contains("run") && !whole(r["run"])) return "\"run\" must be a whole number, not " + r["run"].dump().substr(0, 40);
    const std::string checks[] = {
        kind("scene", "text", text),
        kind("levelNumber", "a level number or null",
             [](const json& v) { return v.is_null() || (v.is_number_integer() && v.get<long long>() >= 1 && v.get<long long>() <= 2147483647); }),
        kind("policy", "text", text),
        kind("seed", "a whole number", whole),
        kind("result", "win, lose, stalled or crashed",
             [](const json& v) { return v.is_string() && (v == "win" || v == "lose" || v == "stalled" || v == "crashed"); }),
        kind("score", "a number", number),
        kind("seconds", "a number or null", [&](const json& v) { return v.is_null() || number(v); }),
        kind("lost", "an object of counts", [&](const json& v) {
            if (!v.is_object()) return false;
            for (const auto& [k, n] : v.items())
                if (!number(n)) return false;
            return true;
        }),
    };
    for (const std::string& c : checks)
        if (!c.empty()) return c;
    // What some players add: the set a run belongs to, and how the finger moved.
    if (r.contains("of") && !r["of"].is_string()) return "\"of\" must be text";
    for (const char* k : {"laneChanges", "reachAtLastShot", "fingerTurnsPerSecond", "mostFingerTurnsInASecond"})
        if (r.contains(k) && !number(r[k])) return std::string("\"") + k + "\" must be a number";
    if (r.contains("phaseSeconds")) {
        const json& p = r["phaseSeconds"];
        if (!p.is_object()) return "\"phaseSeconds\" must be an object";
        for (const char* k : {"first", "second", "third"})
            if (p.contains(k) && !p[k].is_null() && !number(p[k]))
                return std::string("\"phaseSeconds\"/") + k + " must be a number or null";
    }
    return {};
}

}  // namespace

int RunBalanceMerge(const BalanceOptions& o) {
    std::vector<json> records;
    for (const std::string& file : o.mergeInputs) {
        // A FIFO or a device would be waited on for ever; a run file is a plain file.
        FileRead whole = ReadWholeFile(file, size_t{4} << 30);
        if (!whole) {
            std::fprintf(stderr, "timberyard balance merge: %s\n", whole.error.c_str());
            return 2;
        }
        const std::string text(whole.bytes.begin(), whole.bytes.end());
        size_t at = 0;
        for (int n = 1; at < text.size(); ++n) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            const std::string line = text.substr(at, end - at);
            at = end + 1;
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            json r = json::parse(line, nullptr, false);
            std::string why = r.is_discarded() ? "not a JSON line" : NotARun(r);
            if (!why.empty()) {
                std::fprintf(stderr, "timberyard balance merge: %s:%d: %s\n", file.c_str(), n, why.c_str());
                return 2;
            }
            records.push_back(std::move(r));
        }
    }
    if (std::string why = CheckOutputs(o); !why.empty()) {
        std::fprintf(stderr, "timberyard balance merge: %s\n", why.c_str());
        return 2;
    }
    // Shards interleave the run set; put it back in the order of one whole run.
    std::stable_sort(records.begin(), records.end(), [](const json& a, const json& b) {
        return a.value("run", 0ull) < b.value("run", 0ull);
    });
    if (!o.outFile.empty()) {
        std::string text;
        for (const json& r : records) text += r.dump() + "\n";
        AtomicWriteOptions how;
        how.onlyOverRegularFile = true;
        FileStatus st = WriteFileAtomically(o.outFile, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()), how);
        if (!st) {
            std::fprintf(stderr, "timberyard balance merge: --out: %s\n", st.error.c_str());
            return 1;
        }
    }
    return Conclude(o, records);
}
