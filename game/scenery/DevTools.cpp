/*
 * Gives designers a capture tool, keys that step through a level's phase-one variants, and an F5
 * reload of the scene from its files. InstallDevTools puts both tools into the active scene and
 * offers them to each scene loaded later. A reload runs in stages: Reload reads the files for
 * problems first and leaves the running scene alone if it finds one, then clears the caches and
 * loads the scene. SceneLoaded then reports the time taken, and Update brings back the variant
 * that was on show. The state between these stages lives in the one LevelEditKeys object, which
 * survives scene loads.
 */
#include "game/scenery/DevTools.h"

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/render/Material.h"
#include "engine/scene_io/SceneLibrary.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/TextLabel.h"
#include "game/flow/GameManager.h"
#include "game/scenery/HiResScreenShots.h"

namespace fs = std::filesystem;

Ref<LevelEditKeys> LevelEditKeys::Instance;

namespace {
void AddCaptureTool(Scene& scene) {
    // The live tool already serves this scene: a second one would only destroy itself.
    if (HiResScreenShots::Instance) return;
    GameObject* tool = GameObject::Create("HiResScreenShots", scene);
    tool->AddComponent<HiResScreenShots>();
}

void AddEditKeys(Scene& scene) {
    if (LevelEditKeys::Instance) return;
    GameObject* keys = GameObject::Create("LevelEditKeys", scene);
    keys->AddComponent<LevelEditKeys>();
}

TextLabel* CornerLabel(Transform* canvas, const char* name, Vector2 anchor, TextAlignment align, Color color) {
    GameObject* g = GameObject::Create(name, canvas);
    auto* rect = g->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = anchor;
    // The offset points inward from the corner the anchor names: the upper left (0, 1) gives (12,
    // -12), the lower left (0, 0) gives (12, 12).
    rect->anchoredPosition = Vector2(anchor.x < 0.5f ? 12.0f : -12.0f, anchor.y < 0.5f ? 12.0f : -12.0f);
    rect->sizeDelta = Vector2(1000, 60);
    auto* label = g->AddComponent<TextLabel>();
    label->fontSize = 20;
    label->alignment = align;
    label->color = color;
    auto* shadow = g->AddComponent<Shadow>();  // readable over sky and track alike
    shadow->effectColor = Color(0, 0, 0, 0.9f);
    shadow->effectDistance = Vector2(2, -2);
    return label;
}

// The screen is narrow: long problem lines are broken (after a space or a slash when one is near).
std::string Wrapped(const std::string& text, size_t width) {
    std::string out;
    size_t column = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        out += c;
        column = c == '\n' ? 0 : column + 1;
        const bool soft = (c == ' ' || c == '/') && column >= width * 3 / 4;
        // A soft break is skipped at the end of the text and before a newline, where it would
        // leave an empty line. With width 48, soft breaks start at column 36.
        if (column >= width || (soft && i + 1 < text.size() && text[i + 1] != '\n')) {
            out += '\n';
            column = 0;
        }
    }
    return out;
}

// Looked up afresh on each call, since a scene load replaces the object. Null when the scene has
// no object with the tag, which callers must check.
Transform* PhaseOneRoot() {
    GameObject* root = GameObject::FindWithTag("LevelPhase1");
    return root ? root->transform() : nullptr;
}

// Every file a reload reads, read once: the scene and the templates. Empty when all are sound,
// else the problems, one a line.
std::string ProblemsReading(SceneLibrary& lib, const std::string& scene) {
    std::string problems;
    // The reporter writes into a local string, so it has to be taken off again before this
    // function returns.
    lib.SetReporter([&](const LoadProblem& p) { problems += p.ToString() + "\n"; });
    lib.ReadJson(lib.ScenePath(scene));
    std::error_code ec;
    const fs::path templates = fs::path(lib.contentDir()) / "templates";
    // The error_code forms end the loop instead of throwing when the folder cannot be opened or
    // read on.
    for (auto it = fs::directory_iterator(templates, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".json") lib.ReadJson(it->path().string());
    lib.SetReporter(nullptr);
    // Drops the last newline, so that Reload, which splits the text at newlines, does not log an
    // empty line at the end.
    if (!problems.empty()) problems.pop_back();
    return problems;
}
}  // namespace

void InstallDevTools() {
    // The listener below hears only of later loads, so a scene that is already active is served
    // here.
    if (Scene* active = SceneManager::activeScene()) {
        AddCaptureTool(*active);
        AddEditKeys(*active);
    }
    SceneManager::AddLoadedListener([](Scene& scene) {
        AddCaptureTool(scene);
        AddEditKeys(scene);
        // Called for every load; SceneLoaded itself tells a reload from an ordinary level change.
        if (LevelEditKeys::Instance) LevelEditKeys::Instance->SceneLoaded();
    });
}

void LevelEditKeys::Awake() {
    if (Instance && Instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    Instance = this;
    // The reload state (keepVariant_, reloading_, reloadStarted_) is set in the old scene and read
    // in the new one, so this object has to outlive the change.
    DontDestroyOnLoad(gameObject());
    auto* canvas = gameObject()->AddComponent<Canvas>();
    canvas->sortingOrder = 1000;  // over the game's own screens
    corner_ = CornerLabel(transform(), "Variant", Vector2(0, 1), TextAlignment::UpperLeft, Color(1, 1, 0.6f, 1));
    message_ = CornerLabel(transform(), "Message", Vector2(0, 0), TextAlignment::LowerLeft, Color(1, 0.35f, 0.3f, 1));
    message_->gameObject()->GetComponent<RectTransform>()->sizeDelta = Vector2(1000, 400);
    message_->fontSize = 20;
}

void LevelEditKeys::OnDestroy() {
    if (Instance.get() == this) Instance = nullptr;
}

// Empty when the scene has no variants, which blanks the corner label.
std::string LevelEditKeys::cornerText() const {
    Transform* root = PhaseOneRoot();
    if (!root || root->childCount() == 0) return "";
    return "variant " + std::to_string(variant_) + " / " + std::to_string(root->childCount()) + "  (PgUp PgDn, F5)";
}

void LevelEditKeys::Update() {
    if (Input::GetKeyDown("f5")) Reload();
    if (Input::GetKeyDown("pageup")) ShowVariant(variant_ + 1);
    if (Input::GetKeyDown("pagedown")) ShowVariant(variant_ - 1);

    // The variant the flow chose, and the one to show again after a reload.
    if (!reloading_ && keepVariant_ >= 0 && PhaseOneRoot()) {
        // Waits for reloading_ to drop, because until then the root found may still be the old
        // scene's. ShowVariant wraps the index, so if 5 was kept and the edited scene now has 4
        // variants, variant 1 is shown.
        ShowVariant(keepVariant_);
        keepVariant_ = -1;
    } else if (Transform* root = PhaseOneRoot()) {
        // The variant on show, whoever chose it (the flow before the first frame, or the keys).
        for (int i = 0; i < root->childCount(); ++i)
            if (root->GetChild(i)->gameObject()->activeSelf()) {
                // The first active child counts. This can overwrite variant_ during a reload,
                // which is why Reload keeps its own copy in keepVariant_.
                variant_ = i;
                break;
            }
    }
    if (corner_) corner_->text = cornerText();
    if (messageLeft_ > 0 && (messageLeft_ -= Time::unscaledDeltaTime()) <= 0 && message_) message_->text.clear();
}

bool LevelEditKeys::ShowVariant(int index) {
    Transform* root = PhaseOneRoot();
    if (!root || root->childCount() == 0) return false;
    const int n = root->childCount();
    // Wraps at both ends, with n added because % keeps the sign of a negative index. With 4
    // variants, -1 becomes 3 and 4 becomes 0.
    index = ((index % n) + n) % n;
    for (int i = 0; i < n; ++i) root->GetChild(i)->gameObject()->SetActive(i == index);
    variant_ = index;
    // Keeps the game manager's index in step with the child now active.
    if (GameManager* gm = GameManager::sharedInstance.get()) gm->randomPhase1LayoutIndex = index;
    Debug::Log("phase-one variant " + std::to_string(index) + ": " + root->GetChild(index)->gameObject()->name);
    return true;
}

void LevelEditKeys::ShowError(const std::string& text) {
    // error_ keeps the text unwrapped, because Reload logs from it; only the label gets the line
    // breaks.
    error_ = text;
    if (message_) {
        message_->text = Wrapped(text, 48);
        message_->color = Color(1, 0.35f, 0.3f, 1);
    }
    messageLeft_ = 8.0f;
}

bool LevelEditKeys::Reload() {
    SceneLibrary& lib = SceneLibrary::Default();
    const std::string scene = SceneManager::activeSceneName();
    // Taken before the files are checked, so the time reported covers the check as well as the
    // load.
    reloadStarted_ = std::chrono::steady_clock::now();
    if (scene.empty() || !fs::is_regular_file(lib.ScenePath(scene))) {
        ShowError("F5: the scene '" + scene + "' has no file to read again");
        Debug::LogError(error_);
        return false;
    }
    if (std::string problems = ProblemsReading(lib, scene); !problems.empty()) {
        ShowError("F5: not reloaded, the old scene stays:\n" + problems);
        // The terminal gets one line a problem, whole, as the validator writes them.
        size_t start = 0;
        // Logs each line that ends in a newline; the last one has none and is logged after the
        // loop. Two problems give three log lines, the heading first.
        for (size_t end; (end = error_.find('\n', start)) != std::string::npos; start = end + 1)
            Debug::LogError(error_.substr(start, end - start));
        Debug::LogError(error_.substr(start));
        return false;
    }
    error_.clear();
    if (message_) message_->text.clear();
    // Templates and materials are read again on first use in the new scene.
    lib.ClearCache();
    // The caches go only after the check has passed and before the load, so the new scene does not
    // pick up old templates or materials.
    Materials::Reset();
    keepVariant_ = variant_;
    // Set before LoadScene, so SceneLoaded recognises the reload even if the listener runs inside
    // that call.
    reloading_ = true;
    SceneManager::LoadScene(scene);
    return true;
}

void LevelEditKeys::SceneLoaded() {
    if (!reloading_) return;
    reloading_ = false;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - reloadStarted_).count();
    char text[128];
    // Bounded by the buffer: a very long scene name cuts the line at 127 characters.
    std::snprintf(text, sizeof text, "F5: %s read again and live in %.0f ms", SceneManager::activeSceneName().c_str(), ms);
    Debug::LogNotice(text);  // the terminal too: a designer editing in a terminal sees it took
    if (message_) {
        message_->text = text;
        message_->color = Color(0.6f, 1, 0.6f, 1);
        messageLeft_ = 3.0f;
    }
}
