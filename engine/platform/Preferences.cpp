#include "engine/platform/Preferences.h"

#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DataFolder.h"

namespace {
constexpr const char* kFileName = "prefs.json";

// The preferences system keeps what was read from the data folder; an engine reset forgets it, as
// a new run would.
class PreferencesSystem : public EngineSystem {
public:
    SystemSlot slot() const override { return SystemSlot::Preferences; }
    void OnEngineReset() override { Forget(); }
    void Forget() {
        // Emptying the optional, not the map, is what makes Values() read the file again; an
        // engaged but empty map counts as loaded.
        cache.reset();
        warnedUnwritable = false;
    }
    std::optional<std::map<std::string, int>> cache;
    bool warnedUnwritable = false;
};

PreferencesSystem& Store() { return static_cast<PreferencesSystem&>(Engine::Get().Installed(SystemSlot::Preferences)); }

std::map<std::string, int>& Values() {
    std::optional<std::map<std::string, int>>& cache = Store().cache;
    if (cache) return *cache;
    // Engaged before reading, so a missing or damaged file is not tried again on each lookup.
    cache.emplace();
    const std::string path = DataFolder::File(kFileName);
    RemoveStaleTemporaries(path);
    FileRead rd = ReadWholeFile(path, 1 << 20);
    if (rd.missing || !FileExists(path)) return *cache;  // first run, or no folder to read
    std::string problem;
    if (!rd) {
        problem = rd.error;
    } else {
        // With exceptions turned off, malformed text gives a discarded value, which fails the
        // is_object() test.
        auto doc = nlohmann::json::parse(rd.bytes.begin(), rd.bytes.end(), nullptr, false);
        if (!doc.is_object()) problem = "not a JSON object of integers";
        else
            for (auto& [k, v] : doc.items()) {
                // The range is tested as long long before narrowing: 3000000000 is an integer but
                // exceeds INT32_MAX, so it counts as a problem.
                if (v.is_number_integer() && v.get<long long>() >= INT32_MIN && v.get<long long>() <= INT32_MAX)
                    (*cache)[k] = v.get<int>();
                else problem = "value of \"" + k + "\" is not an integer";
            }
    }
    if (!problem.empty()) {
        // One bad entry drops the good ones too, so defaults are never mixed with half a file.
        cache->clear();
        RenameFile(path, path + ".corrupt");
        Debug::LogWarning(path + ": " + problem + "; kept aside as " + kFileName + ".corrupt, using defaults");
    }
    return *cache;
}

void Save() {
    if (!DataFolder::savingAllowed()) return;  // another game owns the folder: kept for this run only
    nlohmann::json doc = nlohmann::json::object();
    for (auto& [k, v] : Values()) doc[k] = v;
    std::string text = doc.dump(2) + "\n";
    FileStatus st = WriteFileAtomically(DataFolder::File(kFileName),
                                        {reinterpret_cast<const uint8_t*>(text.data()), text.size()},
                                        {.createFolder = true});
    if (!st && !Store().warnedUnwritable) {
        Store().warnedUnwritable = true;  // one warning; the game plays on with the values in memory
        Debug::LogWarning(st.error + " (preferences are kept for this run only)");
    }
}
}  // namespace

int Preferences::GetInt(const std::string& key, int def) {
    auto& v = Values();
    auto it = v.find(key);
    return it == v.end() ? def : it->second;
}

void Preferences::SetInt(const std::string& key, int value) {
    auto& v = Values();
    auto it = v.find(key);
    // An unchanged value costs no disk write; an absent key is stored even when the value equals
    // the caller's default.
    if (it != v.end() && it->second == value) return;
    v[key] = value;
    Save();
}

bool Preferences::HasKey(const std::string& key) { return Values().count(key) != 0; }

void Preferences::DeleteKey(const std::string& key) {
    if (Values().erase(key)) Save();
}

void Preferences::Reload() {
    // Before start-up has installed the store nothing has been read, so there is nothing to forget.
    if (PreferencesSystem* store = Engine::Get().FindSystem<PreferencesSystem>()) store->Forget();
}

void InstallPreferencesSystem() { Engine::Get().Install<PreferencesSystem>(); }
