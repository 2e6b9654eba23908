// The scene and template loader: turns content/scenes/NAME.json into a level the scene manager can
// load, content/templates/NAME.json into stored templates (in the engine's template scene, never
// awake), and content/<folder>/NAME.json into data records (level records and the like).
//
// A file is read in two passes: first every object and component is created (template instances
// copied), then every field is set, so references may point anywhere in the file. The whole build
// runs inside the engine's awake batch: Awake comes after the last field is set, in execution order.
//
// Problems never stop a load: each is reported as FILE: /json/pointer: what is wrong, the bad part
// is left out, and the rest loads. docs/scene-format.md describes the files.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/scene_io/AssetCatalogue.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/JsonLimits.h"

struct LoadProblem {
    std::string file;
    std::string pointer;  // "" is the whole document
    std::string what;
    int line = 0, column = 0;  // where a file that is not JSON stops parsing (1-based; 0: unknown)
    // FILE: /json/pointer: what is wrong (the whole document shows as "/"); a file that does not
    // parse is FILE:LINE:COLUMN: what, as compilers write it.
    std::string ToString() const;
};

class SceneLibrary {
public:
    // What a content file may hold; anything past these is reported, never built.
    static constexpr size_t kMaxFileBytes = kMaxContentFileBytes;
    static constexpr int kMaxNesting = kMaxJsonNesting;  // JSON arrays and objects inside each other
    static constexpr size_t kMaxObjectDepth = 128;       // scene objects under one another in a file
    static constexpr size_t kMaxTemplateNesting = 16;    // templates copied inside templates
    static constexpr size_t kMaxNameBytes = 200;         // scene, template and record names

    // Empty when NAME can name a content file (a plain file name, no path), else why not.
    static std::string CheckContentName(const std::string& name);

    // The library the game and the app use: the default registry and catalogue, content/ beside
    // the program unless told otherwise.
    static SceneLibrary& Default();

    explicit SceneLibrary(ComponentRegistry& registry = ComponentRegistry::Default(),
                          AssetCatalogue& assets = AssetCatalogue::Default());
    ~SceneLibrary();  // takes its record kinds out of the catalogue again
    SceneLibrary(const SceneLibrary&) = delete;
    SceneLibrary& operator=(const SceneLibrary&) = delete;

    // Where content lives. Also teaches the asset catalogue the registry's data record kinds.
    void SetContentDir(const std::string& dir);
    const std::string& contentDir() const { return contentDir_; }
    std::string ScenePath(const std::string& name) const;
    std::string TemplatePath(const std::string& name) const;

    // Where problems go; by default each is one line in the debug log.
    void SetReporter(std::function<void(const LoadProblem&)> reporter) { reporter_ = std::move(reporter); }

    // Registers every content/scenes/*.json with the scene manager under its file name (without
    // .json). Returns the names registered.
    std::vector<std::string> RegisterScenes();
    // A content file the game needed that could not be read or parsed: a registered scene when
    // it was loaded, a template, a data record (a level's). Taken once, with its kind ("scene",
    // "template", "record"): a run stops on it at the start rather than play an empty scene or a
    // level with no logs, and keeps the old scene when it happens at a level change.
    struct Unreadable {
        LoadProblem problem;
        std::string kind;
    };
    std::optional<Unreadable> TakeUnreadable();
    // Whether a scene of that name exists (a file, or a source the scene manager knows).
    bool SceneExists(const std::string& name) const;

    // --- Building -----------------------------------------------------------------------------
    // Builds a scene document into `scene` (its settings too) and returns its root objects.
    // `file` names the document in problems.
    // `pointers`, when given, is filled with the JSON pointer of every object written in the file
    // (objects a template copy brings along are not listed: their copy's pointer stands for them).
    std::vector<GameObject*> BuildScene(const Json& doc, const std::string& file, Scene& scene,
                                        std::unordered_map<const GameObject*, std::string>* pointers = nullptr);
    // Reads and builds content/scenes/NAME.json. False when the file cannot be read.
    bool BuildSceneFile(const std::string& name, Scene& scene);

    // --- Templates ----------------------------------------------------------------------------
    // The root of a stored template, loaded from content/templates/NAME.json on first use and
    // kept. Null (with a problem reported) when it does not exist or cannot be read.
    GameObject* Template(const std::string& name);
    // Stores a template made from a document (tests; round trips). Replaces one of that name.
    GameObject* AddTemplate(const std::string& name, const Json& doc, const std::string& file);
    // The name of a stored template's root; empty for any other object.
    std::string TemplateNameOf(const GameObject* object) const;
    // Forgets every stored template and cached document (the template objects are destroyed).
    void ClearCache();

    // --- Data records ---------------------------------------------------------------------------
    // Reads content/<folder>/<name>.json of a registered record kind. Null when it cannot.
    std::shared_ptr<void> LoadRecord(const ComponentType& type, const std::string& name, const std::string& file);
    std::string RecordPath(const ComponentType& type, const std::string& name) const;

    ComponentRegistry& registry() { return registry_; }
    AssetCatalogue& assets() { return assets_; }

    // Layer names files may use instead of numbers ("Default" 0, "TransparentFX" 1,
    // "Ignore Raycast" 2, "Water" 4, "UI" 5).
    std::optional<int> LayerByName(const std::string& name) const;

    // Reads a JSON file; reports and returns nullopt when it cannot be read or parsed. Only
    // regular files are read, up to kMaxFileBytes.
    std::optional<Json> ReadJson(const std::string& path);
    // Parses TEXT as the content of FILE, within the limits above; reports and returns nullopt
    // when it is not JSON or nests too deep. Never throws.
    std::optional<Json> ParseJson(std::string_view text, const std::string& file);

    void Report(const LoadProblem& p) const;

    // A reference read as a path relative to its holder ("../Gate0/Collider") is remembered, so
    // that writing the holder back keeps the form the file used. Empty when it was not read so.
    std::string RelativePathOf(const GameObject* holder, const GameObject* target) const;
    void NoteRelative(const GameObject* holder, const GameObject* target, const std::string& path);

private:
    friend class FileBuilder;
    struct StoredTemplate {
        Ref<GameObject> root;
        bool failed = false;  // reported once; not tried again until the cache is cleared
    };
    GameObject* LoadTemplate(const std::string& name, const Json* doc, const std::string& file);

    ComponentRegistry& registry_;
    AssetCatalogue& assets_;
    std::string contentDir_ = "content";
    std::function<void(const LoadProblem&)> reporter_;
    std::optional<LoadProblem> lastReadProblem_;
    std::optional<Unreadable> unreadable_;
    void NoteUnreadable(const char* kind) {
        if (lastReadProblem_ && !unreadable_) unreadable_ = Unreadable{*lastReadProblem_, kind};
    }
    std::map<std::string, StoredTemplate> templates_;
    std::vector<std::string> loading_;  // templates being built, outermost first (cycle check)
    std::map<int, std::string> layerNames_;
    std::vector<std::string> recordKinds_;  // taught to the catalogue by SetContentDir
    struct RelativeRef {
        Ref<GameObject> holder, target;
        std::string path;
    };
    std::vector<RelativeRef> relativeRefs_;
    size_t relativeRefsKept_ = 0;
};
