#include "engine/scene_io/Validator.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/core/Engine.h"
#include "engine/scene_io/SceneLibrary.h"

namespace fs = std::filesystem;

namespace {

enum class FileKind { Scene, Template, Record };

struct Item {
    fs::path path;
    FileKind kind;
    const ComponentType* record = nullptr;
};

bool SamePath(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

void CollectJson(const fs::path& dir, std::vector<fs::path>& out) {
    std::error_code ec;
    std::vector<fs::path> found;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") found.push_back(it->path());
    std::sort(found.begin(), found.end());
    out.insert(out.end(), found.begin(), found.end());
}

}  // namespace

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
    lib.ClearCache();
    lib.SetContentDir(contentDir);

    // Which folders hold records, by name.
    auto recordKindOf = [&](const fs::path& file) -> const ComponentType* {
        std::string folder = file.parent_path().filename().string();
        for (auto& [kind, type] : registry.dataKinds())
            if (type->folder() == folder) return type.get();
        return nullptr;
    };

    std::vector<fs::path> files;
    std::vector<std::string> roots = paths.empty() ? std::vector<std::string>{contentDir} : paths;
    for (const std::string& p : roots) {
        if (!fs::is_directory(p, ec)) {
            files.push_back(p);
        } else if (SamePath(p, contentDir)) {
            // The content folder also holds fonts, sounds and pictures: read only what is ours.
            std::vector<std::string> folders{"scenes", "templates"};
            for (auto& [kind, type] : registry.dataKinds()) folders.push_back(type->folder());
            for (const std::string& f : folders)
                if (fs::is_directory(fs::path(p) / f, ec)) CollectJson(fs::path(p) / f, files);
        } else {
            CollectJson(p, files);
        }
    }

    std::vector<Item> items;
    for (const fs::path& f : files) {
        Item item{f, FileKind::Scene};
        if (f.parent_path().filename() == "templates") item.kind = FileKind::Template;
        else if ((item.record = recordKindOf(f))) item.kind = FileKind::Record;
        items.push_back(item);
    }

    // Problems in a template show once, however many files use it.
    std::vector<std::string> lines;
    std::set<std::string> seen;
    lib.SetReporter([&](const LoadProblem& p) {
        std::string line = p.ToString();
        if (seen.insert(line).second) lines.push_back(line);
    });

    Scene& scratch = Engine::Get().templateScene();  // never awake: nothing a file holds runs here
    SceneSettings keep = scratch.settings;
    std::vector<GameObject*> built;
    for (const Item& item : items) {
        std::string file = item.path.string();
        std::string name = item.path.stem().string();
        switch (item.kind) {
            case FileKind::Scene: {
                auto doc = lib.ReadJson(file);
                if (!doc) break;
                for (GameObject* g : lib.BuildScene(*doc, file, scratch)) built.push_back(g);
                scratch.settings = keep;
                break;
            }
            case FileKind::Template:
                if (SamePath(item.path, lib.TemplatePath(name))) {
                    lib.Template(name);
                } else if (auto doc = lib.ReadJson(file)) {
                    lib.AddTemplate(name, *doc, file);
                }
                break;
            case FileKind::Record: lib.LoadRecord(*item.record, name, file); break;
        }
    }
    for (GameObject* g : built) Destroy(g);
    lib.ClearCache();
    lib.SetReporter(nullptr);

    for (const std::string& line : lines) out << line << "\n";
    auto count = [](size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
    if (lines.empty()) out << "validate: " << count(items.size(), "file") << ", no problems\n";
    else out << "validate: " << count(lines.size(), "problem") << " in " << count(items.size(), "file") << "\n";
    return lines.empty() ? 0 : 1;
}
