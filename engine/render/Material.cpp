// Materials: named colours, and the library of shared materials with their content files.
#include "engine/platform/AtomicFile.h"
#include "engine/scene_io/JsonLimits.h"
#include "engine/render/Material.h"
#include "engine/render/RenderLists.h"

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/scene_io/AssetCatalogue.h"
#include "engine/scene_io/ComponentRegistry.h"

// "_Color" is kept in color_ and never enters colors_, so setColor and SetColor("_Color", ...)
// change the same value and colors() lists just the other names. Setting a name again replaces its
// colour.
void Material::SetColor(std::string_view property, Color c) {
    if (property == "_Color") color_ = c;
    else colors_.insert_or_assign(std::string(property), c);
}

Color Material::GetColor(std::string_view property) const {
    if (property == "_Color") return color_;
    // The map's std::less<> comparator lets a string_view be looked up without building a
    // std::string.
    auto it = colors_.find(property);
    return it == colors_.end() ? Color::white() : it->second;
}

// Tells a colour that was set to white from one never set, since GetColor answers white for both.
bool Material::HasProperty(std::string_view property) const {
    return property == "_Color" || colors_.find(property) != colors_.end();
}

namespace {
void AddBuiltIns(std::map<std::string, MaterialPtr, std::less<>>& lib) {
    // std::move is only a cast here: the key is read from m->name before the assignment empties m.
    auto add = [&](MaterialPtr m) { lib[m->name] = std::move(m); };
    add(std::make_shared<Material>("Default", Color(0.85f, 0.85f, 0.85f)));
    add(std::make_shared<Material>("White", Color::white()));
    auto sky = std::make_shared<Material>("Sky", Color::white());
    sky->shader = MaterialShader::Gradient;
    sky->SetColor("_Color1", Color::FromBytes(92, 170, 240));
    sky->SetColor("_Color2", Color::FromBytes(200, 232, 255));
    add(sky);
    auto see = std::make_shared<Material>("Transparent", Color(1, 1, 1, 0.35f));
    see->renderMode = RenderMode::Transparent;
    add(see);
    auto log = std::make_shared<Material>("Log", Color::FromBytes(133, 84, 47));
    log->SetColor("_CutColor", Color::FromBytes(236, 196, 138));
    add(log);
    auto unlit = std::make_shared<Material>("Unlit", Color::white());
    unlit->shader = MaterialShader::Unlit;
    add(unlit);
}

// The run's library, with the built-in materials in it.
MaterialLibrary& Lib() {
    // Filled on first use, not at start-up: Reset puts back an empty library with builtIns false,
    // so the next call through here adds the built-in materials again.
    MaterialLibrary& lib = RenderLists::Get().materials;
    if (!lib.builtIns) {
        lib.builtIns = true;
        AddBuiltIns(lib.byName);
    }
    return lib;
}
}  // namespace

namespace {
// Gives the path of the material's content file, or an empty string when the name is refused or no
// regular file is there. The ".." test is a plain substring search, so "a..b" is refused too,
// while "wood/oak" passes and means materials/wood/oak.json.
std::string ContentFile(std::string_view name) {
    // Names never climb out of the materials folder.
    if (name.empty() || name.find("..") != std::string_view::npos || name.front() == '/') return {};
    std::filesystem::path p = std::filesystem::path(AssetCatalogue::Default().contentDir()) / "materials" /
                              (std::string(name) + ".json");
    // With an error_code the check does not throw; a failed query counts as no file.
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec) ? p.string() : std::string();
}

// Reading colours the way scene files write them, with the problems collected.
class MaterialReadContext : public ReadContext {
public:
    std::string problem;
    void Report(const std::string& what) override {
        // Only the first problem is kept, as later ones may merely follow from it.
        if (problem.empty()) problem = (pointer.empty() ? "/" : pointer) + ": " + what;
    }
    // A material file is read with no scene around it, so lookups find nothing and name checks
    // accept everything.
    GameObject* FindObject(const std::string&) override { return nullptr; }
    GameObject* FindTemplate(const std::string&) override { return nullptr; }
    GameObject* Self() override { return nullptr; }
    std::shared_ptr<const ComponentType> FindType(const std::string&) override { return nullptr; }
    bool CheckAsset(const std::string&, const std::string&) override { return true; }
    bool CheckScene(const std::string&) override { return true; }
};
}  // namespace

// Builds a material without registering it; Find does that. Reading goes on past a bad key, but
// one reported problem is enough to return null, so a half-read material never gets out.
MaterialPtr Materials::LoadFile(const std::string& path, const std::string& name, std::string* error) {
    auto fail = [&](const std::string& why) -> MaterialPtr {
        if (error) *error = path + ": " + why;
        return nullptr;
    };
    FileRead read = ReadWholeFile(path, kMaxContentFileBytes);
    if (!read) return fail("cannot be read");
    const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
    // Nesting is measured on the raw text, before the parser has to build the nested values.
    if (std::string deep = JsonNestingProblem(text); !deep.empty()) return fail("/: is not valid JSON: " + deep);
    // The false turns parse exceptions off; bad text comes back as a discarded value instead.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) return fail("/: is not valid JSON");
    if (!j.is_object()) return fail("/: expected an object");
    auto m = std::make_shared<Material>(name);
    MaterialReadContext ctx;
    for (auto& [key, value] : j.items()) {
        ReadContext::Step step(ctx, key);
        if (key == "color") {
            Color c;
            if (field_detail::ReadColor(value, c, ctx)) m->setColor(c);
        } else if (key == "shader") {
            field_detail::ReadEnum(value, m->shader,
                                   EnumTable<MaterialShader>{{"Lit", MaterialShader::Lit},
                                                             {"Unlit", MaterialShader::Unlit},
                                                             {"Gradient", MaterialShader::Gradient}},
                                   ctx);
        } else if (key == "renderMode") {
            field_detail::ReadEnum(
                value, m->renderMode,
                EnumTable<RenderMode>{{"Opaque", RenderMode::Opaque}, {"Transparent", RenderMode::Transparent}}, ctx);
        } else if (key == "colors") {
            if (!value.is_object()) {
                ctx.Report("expected an object of named colours");
                continue;
            }
            for (auto& [prop, cv] : value.items()) {
                ReadContext::Step inner(ctx, prop);
                Color c;
                // A "_Color" entry in here sets the main colour as well, so if the file also has
                // "color", the one read later wins.
                if (field_detail::ReadColor(cv, c, ctx)) m->SetColor(prop, c);
            }
        } else {
            ctx.Report("unknown key (color, shader, renderMode and colors are known)");
        }
    }
    if (!ctx.problem.empty()) return fail(ctx.problem);
    return m;
}

// Looks in the library first, then in the broken names, then on disk. A file that failed is not
// tried again until Reset, though Register under its name still works because byName is checked
// first. A name without a file is not remembered, so a file added later is found.
MaterialPtr Materials::Find(std::string_view name) {
    MaterialLibrary& lib = Lib();
    auto it = lib.byName.find(name);
    if (it != lib.byName.end()) return it->second;
    if (lib.broken.count(name)) return nullptr;
    std::string path = ContentFile(name);
    if (path.empty()) return nullptr;
    std::string error;
    MaterialPtr m = LoadFile(path, std::string(name), &error);
    if (!m) {
        Debug::LogWarning(error);
        lib.broken.insert(std::string(name));
        return nullptr;
    }
    lib.byName[m->name] = m;
    return m;
}

bool Materials::Exists(std::string_view name) {
    const MaterialLibrary& lib = Lib();
    return lib.byName.find(name) != lib.byName.end() || !ContentFile(name).empty();
}

// Replacing a name affects later lookups only: whoever already holds the old material keeps it.
void Materials::Register(MaterialPtr material) {
    if (material) Lib().byName[material->name] = std::move(material);
}

// Names come out sorted, from the map. Content files not yet loaded are not among them.
std::vector<std::string> Materials::Names() {
    std::vector<std::string> out;
    for (auto& [n, m] : Lib().byName) out.push_back(n);
    return out;
}

// Clears the broken names too, so those files get another try. Pointers held elsewhere keep their
// old materials alive, but these are no longer the ones Find returns.
void Materials::Reset() { RenderLists::Get().materials = MaterialLibrary{}; }
