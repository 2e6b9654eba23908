// Assets by name: materials, meshes, fonts, sounds, pictures, data records. Scene files name an
// asset; a component holds an AssetRef<Kind> (just the name) and asks for the asset when it needs
// it. Modules teach the catalogue their kinds; the validator asks it which names exist.
//
//   AssetRef<Kind>   the small value type a component field holds
//   AssetCatalogue   kinds -> (which names exist, how to make one), with a cache per name
//
// A kind names itself with a static member:  static constexpr const char* kAssetKind = "material";
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

class AssetCatalogue {
public:
    // The catalogue the game and the app use.
    static AssetCatalogue& Default();

    // Where content files live (content/); file kinds look below it.
    void SetContentDir(std::string dir) { contentDir_ = std::move(dir); }
    const std::string& contentDir() const { return contentDir_; }

    // A kind the catalogue can answer for. `exists` must be cheap: the validator calls it for
    // every name in every file. `load` returns null when the asset cannot be made.
    template <class Kind>
    void AddKind(const std::string& kind, std::function<bool(const std::string& name)> exists,
                 std::function<std::shared_ptr<Kind>(const std::string& name)> load) {
        Entry& e = kinds_[kind];
        e.type = std::type_index(typeid(Kind));
        e.exists = std::move(exists);
        e.load = [load = std::move(load)](const std::string& n) -> std::shared_ptr<void> { return load(n); };
        e.cache.clear();
    }
    // The same for a kind whose C++ type is only known at run time (data records).
    void AddKind(const std::string& kind, std::type_index type, std::function<bool(const std::string& name)> exists,
                 std::function<std::shared_ptr<void>(const std::string& name)> load) {
        Entry& e = kinds_[kind];
        e.type = type;
        e.exists = std::move(exists);
        e.load = std::move(load);
        e.cache.clear();
    }
    // A kind whose assets are files content/<folder>/<name><ext> for one of `extensions`;
    // `load` gets the full path of the file found.
    template <class Kind>
    void AddFileKind(const std::string& kind, const std::string& folder, std::vector<std::string> extensions,
                     std::function<std::shared_ptr<Kind>(const std::string& path)> load) {
        auto find = [this, folder, extensions](const std::string& name) { return FindFile(folder, name, extensions); };
        AddKind<Kind>(
            kind, [find](const std::string& n) { return !find(n).empty(); },
            [find, load = std::move(load)](const std::string& n) -> std::shared_ptr<Kind> {
                std::string path = find(n);
                return path.empty() ? nullptr : load(path);
            });
    }
    // A kind with a fixed list of names (built-in meshes, tests).
    template <class Kind>
    void AddNamedKind(const std::string& kind, std::map<std::string, std::shared_ptr<Kind>> assets) {
        auto shared = std::make_shared<std::map<std::string, std::shared_ptr<Kind>>>(std::move(assets));
        AddKind<Kind>(
            kind, [shared](const std::string& n) { return shared->count(n) != 0; },
            [shared](const std::string& n) -> std::shared_ptr<Kind> {
                auto it = shared->find(n);
                return it == shared->end() ? nullptr : it->second;
            });
    }

    bool HasKind(const std::string& kind) const { return kinds_.count(kind) != 0; }
    bool Has(const std::string& kind, const std::string& name) const;
    std::vector<std::string> Kinds() const;

    // The asset, made once and then shared; null for an unknown kind or name.
    template <class Kind> Kind* Find(const std::string& kind, const std::string& name) {
        auto it = kinds_.find(kind);
        if (it == kinds_.end() || it->second.type != std::type_index(typeid(Kind))) return nullptr;
        return static_cast<Kind*>(Load(it->second, name));
    }

    // Drops every cached asset (files changed on disk, tests).
    void ClearCache();
    void RemoveKind(const std::string& kind) { kinds_.erase(kind); }
    // Forgets every kind (tests).
    void Clear() { kinds_.clear(); }

private:
    struct Entry {
        std::type_index type = std::type_index(typeid(void));
        std::function<bool(const std::string&)> exists;
        std::function<std::shared_ptr<void>(const std::string&)> load;
        std::map<std::string, std::shared_ptr<void>> cache;
    };
    void* Load(Entry& e, const std::string& name);
    std::string FindFile(const std::string& folder, const std::string& name,
                         const std::vector<std::string>& extensions) const;

    std::map<std::string, Entry> kinds_;
    std::string contentDir_ = "content";
};

template <class Kind> struct AssetKindOf {
    static const char* name() { return Kind::kAssetKind; }
};

// A field naming an asset. Empty name = no asset.
template <class Kind> struct AssetRef {
    std::string name;

    AssetRef() = default;
    AssetRef(std::string n) : name(std::move(n)) {}
    static const char* kind() { return AssetKindOf<Kind>::name(); }
    Kind* get() const { return name.empty() ? nullptr : AssetCatalogue::Default().Find<Kind>(kind(), name); }
    Kind* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const AssetRef& o) const { return name == o.name; }
};
