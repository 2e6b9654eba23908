#include "app/Boot.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <unistd.h>

#include "engine/all/EngineSystems.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Input.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/SceneLibrary.h"
#include "game/GameRegistration.h"
#include "game/flow/GameManager.h"
#include "game/tower/FinalTower.h"

// Where an install keeps its content as seen from its binary (set by the build from the install
// layout); a build that installs nothing (the browser's) has the usual one.
#ifndef TIMBERYARD_CONTENT_FROM_BINARY
#define TIMBERYARD_CONTENT_FROM_BINARY "../share/timberyard"
#endif

namespace {
// The start scenes loaded ahead of a run (PrepareStartScenes) and the trace lines they wrote.
struct PreparedStart {
    bool ready = false;
    std::string contentDir, scene;
    std::vector<std::pair<std::string, nlohmann::json>> lines;  // event name, its fields
};
// What start-up has done in this process: registration happens once, and a load ahead waits
// for the run it was made for.
struct StartUp {
    bool registered = false;
    bool bootedInProcess = false;
    PreparedStart prepared;
};
StartUp& Context() {
    static StartUp s;
    return s;
}
PreparedStart& Prepared() { return Context().prepared; }

// With no content at all the program still runs: an empty scene stands in for the splash.
constexpr const char* kEmptyScene = "Empty";
constexpr const char* kSplashScene = "Splash";
}  // namespace

void HeadlessFrame() { Engine::Get().Frame(kHeadlessFrameSeconds); }

// ---------------------------------------------------------------------------------------------
// Content
// ---------------------------------------------------------------------------------------------

std::string DefaultContentDir() {
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("TIMBERYARD_CONTENT"); env && *env) return env;
    // An installed game keeps its content where the install put it, found from the binary's own
    // folder (BINDIR to DATADIR/timberyard, e.g. bin/ -> ../share/timberyard or Debian's games/ ->
    // ../share/games/timberyard), so a moved or relocated install tree still plays.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const fs::path& rel : {fs::path(TIMBERYARD_CONTENT_FROM_BINARY), fs::path("../share/timberyard")}) {
            const fs::path installed = (exe.parent_path() / rel).lexically_normal();
            if (fs::is_directory(installed / "scenes", ec)) return installed.string();
        }
    }
    return TIMBERYARD_CONTENT_DIR;  // the source tree's, for a binary run from its build folder
}

std::string CheckContentDir(const std::string& dir) {
    namespace fs = std::filesystem;
    // With an error code the filesystem calls do not throw, so a folder that cannot be examined
    // ends in one of the messages below.
    std::error_code ec;
    if (!fs::exists(dir, ec)) return "content folder " + dir + " does not exist";
    if (!fs::is_directory(dir, ec)) return "content folder " + dir + " is not a folder";
    const fs::path scenes = fs::path(dir) / "scenes";
    bool any = false;
    if (fs::is_directory(scenes, ec))
        for (const auto& e : fs::directory_iterator(scenes, ec))
            if (e.path().extension() == ".json") {
                // One .json file is enough; its text is not read here.
                any = true;
                break;
            }
    if (!any) return "content folder " + dir + " holds no scenes (expected " + scenes.string() + "/*.json)";
    return {};
}

void RegisterComponents() {
    if (Context().registered) return;
    Context().registered = true;
    RegisterEngineComponents(ComponentRegistry::Default());
    RegisterGameComponents(ComponentRegistry::Default());
    InstallEngineSystems();
}

void UseContent(const std::string& contentDir, std::function<void(const LoadProblem&)> reporter) {
    if (Prepared().ready && !reporter && contentDir == Prepared().contentDir) return;  // read already
    RegisterComponents();
    if (reporter) SceneLibrary::Default().SetReporter(std::move(reporter));
    // The content folder is read after registration: that is when the record kinds are known.
    SceneLibrary::Default().SetContentDir(contentDir);
    SceneLibrary::Default().RegisterScenes();
    if (!SceneManager::Has(kEmptyScene)) SceneManager::Register(kEmptyScene, {nullptr, [](Scene&) {}});
}

// ---------------------------------------------------------------------------------------------
// Starting
// ---------------------------------------------------------------------------------------------

void UseScreen(int width, int height) {
    Input::SetScreenSize(width, height);
}

uint64_t SeedRandom(std::optional<unsigned long long> seed) {
    // Tests whether a seed is present, not its value, so 0 is a valid seed. Otherwise two 32-bit
    // draws form one 64-bit number: 1 and 2 give 0x0000000100000002. The first is widened before
    // the shift, since shifting a 32-bit value by 32 is undefined.
    const uint64_t used = seed ? *seed : (uint64_t{std::random_device{}()} << 32 | std::random_device{}());
    Random::InitState(used);
    return used;
}

std::string LoadStartScenes(const std::string& scene) {
    if (PreparedStart& p = Prepared(); p.ready && scene == p.scene) {
        // Loaded ahead: the run's trace gets the lines the load wrote, as if it loaded now.
        p.ready = false;
        ParticleSystem::SeedNotedAgain();
        for (const auto& [name, fields] : p.lines) Trace::Emit(TraceEvent(name), fields);
        p.lines.clear();
        return {};
    }
    if (!scene.empty() && !SceneManager::Has(scene)) {
        std::string known;
        for (auto& n : SceneManager::RegisteredNames()) known += (known.empty() ? "" : ", ") + n;
        return "--scene: no scene named '" + scene + "' (known: " + known + ")";
    }
    const std::string first = SceneManager::Has(kSplashScene) ? kSplashScene : kEmptyScene;
    SceneManager::LoadScene(first);
    if (!scene.empty() && scene != first) SceneManager::LoadScene(scene);
    return {};
}

std::string PrepareStartScenes(const std::string& contentDir, const std::string& scene) {
    PreparedStart& p = Prepared();
    UseContent(contentDir);
    std::vector<std::pair<std::string, nlohmann::json>> lines;
    bool timed = false;
    Trace::SetListener([&](const nlohmann::json& e) {
        // Lines are written again at the run's own time and frame: a load ahead must write them
        // at the start (0 s, frame 0), as every run's load does.
        if (e.value("frame", -1) != 0 || e.value("t", -1.0) != 0.0) timed = true;
        nlohmann::json fields = e;
        const std::string name = fields.value("ev", "");
        fields.erase("t");
        fields.erase("frame");
        fields.erase("ev");
        lines.emplace_back(name, std::move(fields));
    });
    // The particle systems' seeds are drawn again once the run has seeded the generator; any
    // other draw would play differently.
    const uint64_t drawsBefore = Random::draws();
    ParticleSystem::NoteSeeds(true);
    const std::string error = LoadStartScenes(scene);
    ParticleSystem::NoteSeeds(false);
    const uint64_t drawn = Random::draws() - drawsBefore;
    Trace::SetListener(nullptr);
    if (!error.empty()) return error;
    if (drawn != 2 * ParticleSystem::notedSeeds()) return "loading " + scene + " draws random numbers";
    if (timed) return "loading " + scene + " runs frames";
    if (SceneLibrary::Default().TakeUnreadable()) return scene + ": a content file cannot be read";
    // The pause menu every run makes from its template, read now too.
    SceneLibrary::Default().Template("PauseMenu");
    p.ready = true;
    p.contentDir = contentDir;
    p.scene = scene;
    p.lines = std::move(lines);
    return {};
}

// ---------------------------------------------------------------------------------------------
// In process
// ---------------------------------------------------------------------------------------------

void BootInProcess(const BootOptions& o) {
    if (Context().bootedInProcess) return;
    Context().bootedInProcess = true;
    UseContent(o.contentDir.empty() ? DefaultContentDir() : o.contentDir);
    DataFolder::Set(o.dataDir);
    // Without a home a program playing in process keeps its files in a temporary folder of its
    // own, never at the root or in the current folder.
    if (!DataFolder::Known())
        DataFolder::Set((std::filesystem::temp_directory_path() / ("timberyard-data-" + std::to_string(::getpid()))).string());
    UseScreen(o.screenWidth, o.screenHeight);
}

void BootForFuzzing() {
    Debug::SetQuiet(true);
    namespace fs = std::filesystem;
    std::error_code ec;
    std::string dir = (fs::temp_directory_path(ec) / "timberyard-fuzz-XXXXXX").string();
    BootOptions o;
    o.dataDir = ::mkdtemp(dir.data()) ? dir : std::string();
    BootInProcess(o);
}

GameStanding CurrentStanding() {
    const GameManager* gm = GameManager::sharedInstance.get();
    if (!gm) return {};
    const FinalTower* tower = gm->finalTower.get();
    return {GameStateName(gm->gameState), tower ? tower->score : 0};
}
