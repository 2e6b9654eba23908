/*
 * Answers by kind and name from per-kind callbacks and keeps each load's outcome, null included,
 * until that cache is cleared. The header's Find checks the C++ type before calling Load here, and
 * file kinds reach FindFile through the lambdas AddFileKind registers. Pointers handed out are
 * borrowed: the cache holds the shared owner, so clearing it can end an asset still pointed at.
 */
#include "engine/scene_io/AssetCatalogue.h"

#include <filesystem>

AssetCatalogue& AssetCatalogue::Default() {
    static AssetCatalogue catalogue;
    return catalogue;
}

bool AssetCatalogue::Has(const std::string& kind, const std::string& name) const {
    auto it = kinds_.find(kind);
    return it != kinds_.end() && it->second.exists && it->second.exists(name);
}

std::vector<std::string> AssetCatalogue::Kinds() const {
    std::vector<std::string> out;
    for (auto& [k, e] : kinds_) out.push_back(k);
    return out;
}

void AssetCatalogue::ClearCache() {
    for (auto& [k, e] : kinds_) e.cache.clear();
}

void* AssetCatalogue::Load(Entry& e, const std::string& name) {
    auto it = e.cache.find(name);
    if (it != e.cache.end()) return it->second.get();
    // A failed load is remembered too, so a missing asset costs one look, not one per frame.
    std::shared_ptr<void> made = (e.exists && e.exists(name) && e.load) ? e.load(name) : nullptr;
    return e.cache.emplace(name, std::move(made)).first->second.get();
}

std::string AssetCatalogue::FindFile(const std::string& folder, const std::string& name,
                                     const std::vector<std::string>& extensions) const {
    // Names never climb out of their folder.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') return {};
    // Extensions are tried in the given order. The error_code overload turns a failed lookup into
    // "no such file" instead of an exception.
    std::error_code ec;
    for (const std::string& ext : extensions) {
        std::filesystem::path p = std::filesystem::path(contentDir_) / folder / (name + ext);
        if (std::filesystem::is_regular_file(p, ec)) return p.string();
    }
    return {};
}
