#include "app/Boot.h"

#include <cstdlib>
#include <filesystem>

#include "engine/all/EngineSystems.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/SceneLibrary.h"
#include "game/GameRegistration.h"

namespace {
// With no content at all the program still runs: an empty scene stands in for the splash.
constexpr const char* kEmptyScene = "Empty";
constexpr const char* kSplashScene = "Splash";
}  // namespace

std::string DefaultContentDir() {
    namespace fs = std::filesystem;
    if (const char* env = std::getenv("TIMBERYARD_CONTENT"); env && *env) return env;
    // An installed game keeps its content in PREFIX/share/timberyard beside PREFIX/bin.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path installed = exe.parent_path().parent_path() / "share" / "timberyard";
        if (fs::is_directory(installed / "scenes", ec)) return installed.string();
    }
    return TIMBERYARD_CONTENT_DIR;  // the source tree's, for a binary run from its build folder
}

std::string CheckContentDir(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(dir, ec)) return "content folder " + dir + " does not exist";
    if (!fs::is_directory(dir, ec)) return "content folder " + dir + " is not a folder";
    const fs::path scenes = fs::path(dir) / "scenes";
    bool any = false;
    if (fs::is_directory(scenes, ec))
        for (const auto& e : fs::directory_iterator(scenes, ec))
            if (e.path().extension() == ".json") {
                any = true;
                break;
            }
    if (!any) return "content folder " + dir + " holds no scenes (expected " + scenes.string() + "/*.json)";
    return {};
}

void RegisterComponents() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterEngineComponents(ComponentRegistry::Default());
    RegisterGameComponents(ComponentRegistry::Default());
    InstallEngineSystems();
}

std::string RegisterContent(const std::string& contentDir) {
    static bool done = false;
    if (done) return {};
    done = true;
    RegisterComponents();
    // The content folder is read after registration: that is when the record kinds are known.
    SceneLibrary::Default().SetContentDir(contentDir);
    SceneLibrary::Default().RegisterScenes();
    if (!SceneManager::Has(kEmptyScene)) SceneManager::Register(kEmptyScene, {nullptr, [](Scene&) {}});
    return {};
}

std::string StartGame(const RunOptions& o) {
    std::string err = RegisterContent(o.contentDir.empty() ? DefaultContentDir() : o.contentDir);
    if (!err.empty()) return err;
    Input::SetScreenSize(o.screenWidth, o.screenHeight);
    if (!o.scene.empty() && !SceneManager::Has(o.scene)) {
        std::string known;
        for (auto& n : SceneManager::RegisteredNames()) known += (known.empty() ? "" : ", ") + n;
        return "--scene: no scene named '" + o.scene + "' (known: " + known + ")";
    }
    const std::string first = SceneManager::Has(kSplashScene) ? kSplashScene : kEmptyScene;
    SceneManager::LoadScene(first);
    if (!o.scene.empty() && o.scene != first) SceneManager::LoadScene(o.scene);
    return {};
}
