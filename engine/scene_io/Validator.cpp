/*
 * Checks content files by really loading them through the default SceneLibrary and gathering what
 * it reports. RunValidate first sorts out which content folder and which kind of content each path
 * belongs to, then loads the files one content folder at a time, with the library emptied and
 * pointed anew at each change. Reports from the library, the registered scene checks and the asset
 * checks meet in one collector, which drops repeated lines and adds where a generated object was
 * made. Scene and asset checks sit in two process-wide lists that must be filled before the run
 * starts. The library's reporter is borrowed for the run and must be handed back before it
 * returns.
 */
#include "engine/scene_io/Validator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/scene_io/SceneLibrary.h"

namespace fs = std::filesystem;

namespace {

enum class FileKind { Scene, Template, Record, Asset };

// How to judge one asset kind's files. The check takes a path and returns an empty string for a
// good file, else the message to show. The extension carries its dot, since it is compared with
// path::extension(), and kind is the key under which a later registration replaces this one.
struct AssetFileCheck {
    std::string kind, folder, extension;
    std::function<std::string(const std::string&)> check;
};

// The list is a function-local static, built on the first call, so a registration that runs during
// static initialisation in another source file finds it ready whatever the initialisation order.
std::vector<std::pair<std::string, SceneCheck>>& SceneChecks() {
    static std::vector<std::pair<std::string, SceneCheck>> checks;
    return checks;
}
std::vector<AssetFileCheck>& AssetChecks() {
    static std::vector<AssetFileCheck> checks;
    return checks;
}

// One file to check, with its content folder and how to read it. The record is set for Record
// items and the asset for Asset items. The asset pointer aims into the vector behind
// AssetChecks(), so no asset check may be added while items exist: growth would move the entries.
struct Item {
    fs::path path;
    std::string contentDir;
    FileKind kind;
    const ComponentType* record = nullptr;
    const AssetFileCheck* asset = nullptr;
};

// Compares what the paths lead to on disk, not their spelling, so "content" and "./content" match.
// An error, such as a path that does not exist, counts as different.
bool SamePath(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// Directory iteration has no fixed order, so this batch is sorted to make the output repeatable.
// It is appended behind what the caller already gathered, whose order stays. A folder that cannot
// be opened adds nothing.
void CollectFiles(const fs::path& dir, const std::string& extension, std::vector<fs::path>& out) {
    std::error_code ec;
    std::vector<fs::path> found;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == extension) found.push_back(it->path());
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
}

bool IsContentFolder(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "scenes", ec) || fs::is_directory(dir / "templates", ec);
}

// A generated scene may come with a side file, NAME.origins beside NAME.json, that says where its
// objects were made: {"objects": {"Parent/Child": "the source and place", ...}}. A problem found
// in the scene then names that source too, so the person who wrote it knows what to change.
class SceneOrigins {
public:
    // The map is emptied before looking for the side file, so a scene without one cannot inherit
    // the hints of the scene read before it.
    void Read(const fs::path& scene) {
        objects_.clear();
        fs::path side = scene;
        side.replace_extension(".origins");
        std::error_code ec;
        if (!fs::is_regular_file(side, ec)) return;
        try {
            std::ifstream in(side);
            const Json j = Json::parse(in);
            for (const auto& [path, where] : j.at("objects").items())
                if (where.is_string()) objects_[path] = where.get<std::string>();
        } catch (const std::exception&) {
            objects_.clear();  // a side file that does not read costs the hint, never the check
        }
    }
    // The source of the object the pointer lies in (the nearest object above it that has one).
    std::string Of(const Json& doc, const std::string& pointer) const {
        if (objects_.empty() || pointer.empty()) return "";
        std::vector<std::string> names;
        std::string best;
        const Json* at = &doc;
        std::string previous;
        size_t start = 1;
        while (start <= pointer.size()) {
            size_t end = pointer.find('/', start);
            if (end == std::string::npos) end = pointer.size();
            std::string token = pointer.substr(start, end - start);
            // ~1 is decoded before ~0, as JSON pointers require: ~01 must end as ~1, and the other
            // order would turn it into a slash.
            for (size_t k; (k = token.find("~1")) != std::string::npos;) token.replace(k, 2, "/");
            for (size_t k; (k = token.find("~0")) != std::string::npos;) token.replace(k, 2, "~");
            start = end + 1;
            // The contains test must come first, because indexing a const Json object with an
            // absent key is undefined. A token that leads nowhere ends the walk and keeps the best
            // source so far.
            if (at->is_object() && at->contains(token)) at = &(*at)[token];
            else if (at->is_array() && !token.empty() && token.find_first_not_of("0123456789") == std::string::npos &&
                     std::stoul(token) < at->size())
                at = &(*at)[std::stoul(token)];
            else break;
            // Only an element directly inside an "objects" or "children" array counts as a scene
            // object. A "name" deeper in component data must not become part of the path.
            if ((previous == "objects" || previous == "children") && at->is_object() && at->contains("name") &&
                (*at)["name"].is_string()) {
                names.push_back((*at)["name"].get<std::string>());
                std::string path;
                for (const std::string& n : names) path += (path.empty() ? "" : "/") + n;
                if (auto it = objects_.find(path); it != objects_.end()) best = it->second;
            }
            previous = token;
        }
        return best;
    }

private:
    std::unordered_map<std::string, std::string> objects_;
};

}  // namespace

std::string BuiltSceneFile::PointerOf(const GameObject* object) const {
    // Climbs from the object itself towards its root until it meets one the file writes. A null
    // object, or one with no listed ancestor, gives the empty pointer, meaning the whole document.
    for (const Transform* t = object ? object->transform() : nullptr; t; t = t->parent()) {
        auto it = pointers_.find(t->gameObject());
        if (it != pointers_.end()) return it->second;
    }
    return "";
}

std::string BuiltSceneFile::PointerOf(const GameObject* object, const std::string& type, const std::string& field) const {
    // Only an object the file writes itself can have component entries to point at; a part from a
    // template copy falls back to the pointer of that copy.
    auto it = object ? pointers_.find(object) : pointers_.end();
    if (it == pointers_.end()) return PointerOf(object);
    const std::string& at = it->second;
    try {
        const Json& j = at.empty() ? doc_ : doc_.at(Json::json_pointer(at));
        if (j.is_object() && j.contains("components") && j["components"].is_array()) {
            const Json& comps = j["components"];
            std::string entry;
            // With /objects/3 holding an Image and then a Button that writes onClick, asking for
            // Button and onClick gives /objects/3/components/1/Button/onClick. A field the entry
            // does not write gives /objects/3/components/1/Button. When several entries have the
            // type, the first that writes the field wins, else the first of them.
            for (size_t i = 0; i < comps.size(); ++i) {
                const Json& c = comps[i];
                if (!c.is_object() || !c.contains(type)) continue;
                std::string here = at + "/components/" + std::to_string(i) + "/" + ReadContext::Escape(type);
                if (c[type].is_object() && c[type].contains(field)) return here + "/" + ReadContext::Escape(field);
                if (entry.empty()) entry = here;
            }
            if (!entry.empty()) return entry;
        }
    } catch (const Json::exception&) {
    }
    return at;
}

void AddSceneCheck(const std::string& name, SceneCheck check) {
    for (auto& [n, c] : SceneChecks())
        if (n == name) {
            // Replacing in place keeps the check's position, and so the order in which checks run.
            c = std::move(check);
            return;
        }
    SceneChecks().emplace_back(name, std::move(check));
}

void AddAssetFileCheck(const std::string& kind, const std::string& folder, const std::string& extension,
                       std::function<std::string(const std::string& path)> check) {
    for (AssetFileCheck& c : AssetChecks())
        if (c.kind == kind) {
            c = {kind, folder, extension, std::move(check)};
            return;
        }
    AssetChecks().push_back({kind, folder, extension, std::move(check)});
}

int RunValidate(const std::vector<std::string>& paths, const std::string& contentDir, std::ostream& out) {
    std::error_code ec;
    if (!fs::is_directory(contentDir, ec)) {
        out << "timberyard validate: no content folder at '" << contentDir << "'\n";
        return 2;
    }
    for (const std::string& p : paths)
        if (!fs::exists(p, ec)) {
            out << "timberyard validate: no such file or folder: " << p << "\n";
            return 2;
        }

    SceneLibrary& lib = SceneLibrary::Default();
    const ComponentRegistry& registry = lib.registry();

    // The folders of a content folder that hold what is read here, and what each holds.
    std::vector<std::string> ours{"scenes", "templates"};
    for (auto& [kind, type] : registry.dataKinds()) ours.push_back(type->folder());
    for (const AssetFileCheck& a : AssetChecks()) ours.push_back(a.folder);
    auto recordKindOf = [&](const std::string& folder) -> const ComponentType* {
        for (auto& [kind, type] : registry.dataKinds())
            if (type->folder() == folder) return type.get();
        return nullptr;
    };
    auto assetCheckOf = [&](const std::string& folder) -> const AssetFileCheck* {
        for (const AssetFileCheck& a : AssetChecks())
            if (a.folder == folder) return &a;
        return nullptr;
    };
    // The content folder a file or folder belongs to: the nearest folder above it that holds
    // scenes/ or templates/ with the path inside one of our folders; else the one given.
    auto contentDirOf = [&](const fs::path& p) -> std::string {
        // The path is made absolute first so that the climb has parents to visit: a bare
        // "scenes/A.json" would run out at "scenes" before its content folder could be examined.
        fs::path abs = fs::absolute(p, ec).lexically_normal();
        if (fs::is_directory(abs, ec) && IsContentFolder(abs)) return p.string();
        fs::path inner = fs::is_directory(abs, ec) ? abs : abs.parent_path();
        for (fs::path at = inner; !at.empty() && at.has_parent_path() && at != at.parent_path(); at = at.parent_path()) {
            const std::string folder = at.filename().string();
            if (std::find(ours.begin(), ours.end(), folder) != ours.end() && IsContentFolder(at.parent_path())) {
                // Returns the caller's own spelling when it is the same folder. Items are grouped
                // by comparing this string, so two spellings would be treated as two content
                // folders and loaded apart.
                if (SamePath(at.parent_path(), contentDir)) return contentDir;
                return at.parent_path().string();
            }
        }
        return contentDir;
    };

    std::vector<Item> items;
    // Judges a file by the folder directly around it. Records are tried before assets, an asset
    // folder claims only files with its extension, and whatever nobody claims stays a Scene.
    auto add = [&](const fs::path& f, const std::string& dir) {
        Item item{f, dir, FileKind::Scene};
        const std::string folder = f.parent_path().filename().string();
        if (folder == "templates") item.kind = FileKind::Template;
        else if ((item.record = recordKindOf(folder))) item.kind = FileKind::Record;
        else if (const AssetFileCheck* a = assetCheckOf(folder); a && f.extension() == a->extension) {
            item.kind = FileKind::Asset;
            item.asset = a;
        }
        items.push_back(item);
    };
    std::vector<std::string> roots = paths.empty() ? std::vector<std::string>{contentDir} : paths;
    for (const std::string& p : roots) {
        const std::string dir = contentDirOf(p);
        if (!fs::is_directory(p, ec)) {
            add(p, dir);
            continue;
        }
        std::vector<fs::path> files;
        if (IsContentFolder(p)) {
            // The content folder also holds fonts and the icon: read only what is ours.
            for (const std::string& f : ours) {
                if (!fs::is_directory(fs::path(p) / f, ec)) continue;
                const AssetFileCheck* a = assetCheckOf(f);
                CollectFiles(fs::path(p) / f, a ? a->extension : ".json", files);
            }
        } else {
            const AssetFileCheck* a = assetCheckOf(fs::path(p).lexically_normal().filename().string());
            // The second try covers a direct subfolder of an asset folder, and also a trailing
            // slash: "materials/" has an empty filename, and its parent path is "materials".
            if (!a) a = assetCheckOf(fs::path(p).lexically_normal().parent_path().filename().string());
            CollectFiles(p, a ? a->extension : ".json", files);
        }
        for (const fs::path& f : files) add(f, dir);
    }
    // Files of one content folder are read together, each folder against itself.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.contentDir < b.contentDir; });

    // Problems in a template show once, however many files use it.
    std::vector<std::string> lines;
    std::set<std::string> seen;
    SceneOrigins origins;
    std::string originFile;
    const Json* originDoc = nullptr;
    // Sources are added only to problems in the scene file being read. A template's problem names
    // the template's file, so its line comes out the same from each scene that uses it and the set
    // keeps one copy.
    auto note = [&](const LoadProblem& p) {
        std::string line = p.ToString();
        if (originDoc && p.file == originFile)
            if (std::string from = origins.Of(*originDoc, p.pointer); !from.empty()) line += " (made by " + from + ")";
        if (seen.insert(line).second) lines.push_back(line);
    };
    lib.SetReporter(note);

    Scene& scratch = Engine::Get().templateScene();  // never awake: nothing a file holds runs here
    // Building a scene also writes its settings into the scene it is built in. This one belongs to
    // the engine, so its own settings are kept here and put back after each build.
    SceneSettings keep = scratch.settings;
    std::string current;
    bool first = true;
    for (const Item& item : items) {
        if (first || item.contentDir != current) {
            // Templates are stored by name alone. Without emptying the store, a scene in the new
            // folder could be given the previous folder's template of the same name.
            lib.ClearCache();
            lib.SetContentDir(item.contentDir);
            current = item.contentDir;
            first = false;
        }
        std::string file = item.path.string();
        std::string name = item.path.stem().string();
        switch (item.kind) {
            case FileKind::Scene: {
                auto doc = lib.ReadJson(file);
                if (!doc) break;
                origins.Read(item.path);
                originFile = file;
                // Points into this case's local document, so it is cleared before the case ends.
                // It stays set while the checks run, which lets their problems carry the source
                // too.
                originDoc = &*doc;
                std::unordered_map<const GameObject*, std::string> pointers;
                std::vector<GameObject*> built = lib.BuildScene(*doc, file, scratch, &pointers);
                scratch.settings = keep;
                BuiltSceneFile view(file, *doc, built, pointers, [&](const std::string& pointer, const std::string& what) {
                    note(LoadProblem{file, pointer, what});
                });
                for (const auto& [checkName, check] : SceneChecks()) check(view);
                // Destroyed only after the last check, since the checks read these objects through
                // the view.
                for (GameObject* g : built) Destroy(g);
                originDoc = nullptr;
                break;
            }
            case FileKind::Template:
                // When this is the file the library would find by name, it is asked by name, so a
                // template some scene already pulled in is not built again. A file elsewhere is
                // read and stored from its own document.
                if (SamePath(item.path, lib.TemplatePath(name))) {
                    lib.Template(name);
                } else if (auto doc = lib.ReadJson(file)) {
                    lib.AddTemplate(name, *doc, file);
                }
                break;
            // The record itself is dropped; only the problems reported while reading it matter.
            case FileKind::Record: lib.LoadRecord(*item.record, name, file); break;
            case FileKind::Asset:
                if (std::string why = item.asset->check(file); !why.empty()) {
                    // Loaders word their errors "PATH: /pointer: what" or "PATH: what".
                    if (why.rfind(file + ": ", 0) == 0) why = why.substr(file.size() + 2);
                    // For a file F, "F: /color: not a colour" has lost its "F: " by now and splits
                    // into pointer /color and "not a colour". "/: what" gives the empty pointer,
                    // and a message that does not start with a slash is kept whole.
                    std::string pointer;
                    if (auto colon = why.find(": "); why.rfind("/", 0) == 0 && colon != std::string::npos) {
                        pointer = why.substr(0, colon) == "/" ? "" : why.substr(0, colon);
                        why = why.substr(colon + 2);
                    }
                    note(LoadProblem{file, pointer, why});
                }
                break;
        }
    }
    lib.ClearCache();
    // The last item may have come from another content folder, so the library is pointed back at
    // the one the caller gave.
    lib.SetContentDir(contentDir);
    // The reporter refers to locals of this function, while the default library lives on. Left in
    // place, it would be called with dangling references at the next problem.
    lib.SetReporter(nullptr);

    for (const std::string& line : lines) out << line << "\n";
    auto count = [](size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
    if (lines.empty()) out << "validate: " << count(items.size(), "file") << ", no problems\n";
    else out << "validate: " << count(lines.size(), "problem") << " in " << count(items.size(), "file") << "\n";
    return lines.empty() ? 0 : 1;
}
