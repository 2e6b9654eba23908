// What scene files may say about the progress components: GameData with its default record and
// file name, the level catalogue, and the splash screen's loading bar.
//
// The default record is written as an object of the record's fields, any of them left out:
//   {"GameData": {"playerDataInstance": {"resetLevelIndex": 2}, "PLAYER_DATA_FILE_NAME": "/player.xr"}}
#include "engine/scene_io/ComponentRegistry.h"
#include "game/GameRegistration.h"
#include "game/progress/GameData.h"
#include "game/progress/LevelManager.h"
#include "game/progress/SplashManager.h"

// Read and Write use the same seven key names, so a record that is written out can be read back. A
// new field needs a branch in Read, an entry in Write and a mention in the error text.
template <> struct FieldTraits<PlayerData> {
    // Fills a copy of the record and moves it into out only if every key was read. Keys left out
    // keep the values out already had: {"resetLevelIndex": 2} changes that one field, while one
    // bad value leaves the whole record as it was.
    static bool Read(const Json& j, PlayerData& out, ReadContext& ctx) {
        if (!j.is_object()) return field_detail::ReportBadValue(ctx, "a player record {\"money\": 50, ...}", j), false;
        PlayerData r = out;
        bool ok = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            // Lives for one pass of the loop, so whatever is reported about this value is reported
            // with its key as the current step.
            ReadContext::Step step(ctx, it.key());
            const std::string& key = it.key();
            // The &= does not short-circuit: after one failure the later keys are still read, so a
            // single load reports all the bad fields.
            if (key == "money") ok &= FieldTraits<int32_t>::Read(*it, r.money, ctx);
            else if (key == "fakeLevelNumber") ok &= FieldTraits<int32_t>::Read(*it, r.fakeLevelNumber, ctx);
            else if (key == "realLevelIndex") ok &= FieldTraits<int32_t>::Read(*it, r.realLevelIndex, ctx);
            else if (key == "bestScore") ok &= FieldTraits<int32_t>::Read(*it, r.bestScore, ctx);
            else if (key == "resetLevelIndex") ok &= FieldTraits<int32_t>::Read(*it, r.resetLevelIndex, ctx);
            else if (key == "levelsOrder") ok &= FieldTraits<std::vector<int32_t>>::Read(*it, r.levelsOrder, ctx);
            else if (key == "playerName") ok &= FieldTraits<std::string>::Read(*it, r.playerName, ctx);
            else {
                // An unknown key fails the read instead of being skipped, so a misspelt field
                // cannot silently keep its default.
                ctx.Report("the player record has no field '" + key +
                           "' (money, fakeLevelNumber, realLevelIndex, bestScore, resetLevelIndex, levelsOrder, playerName)");
                ok = false;
            }
        }
        if (ok) out = std::move(r);
        return ok;
    }
    static Json Write(const PlayerData& r, WriteContext&) {
        return Json{{"money", r.money},
                    {"fakeLevelNumber", r.fakeLevelNumber},
                    {"realLevelIndex", r.realLevelIndex},
                    {"bestScore", r.bestScore},
                    {"resetLevelIndex", r.resetLevelIndex},
                    {"levelsOrder", r.levelsOrder},
                    {"playerName", r.playerName}};
    }
};

// The quoted names are the ones scene files use. Changing one breaks the files that mention it,
// while a C++ member can be renamed freely.
void RegisterProgressComponents(ComponentRegistry& r) {
    r.Add<GameData>("GameData")
        .Field("playerDataInstance", &GameData::playerDataInstance)
        .Field("PLAYER_DATA_FILE_NAME", &GameData::PLAYER_DATA_FILE_NAME)
        .Method("SaveAllData", &GameData::SaveAllData);
    r.Add<LevelManager>("LevelManager")
        .Field("levels", &LevelManager::levels)
        .Method("LoadLevel", &LevelManager::LoadLevel);
    r.Add<SplashManager>("SplashManager")
        .Field("loadingBar", &SplashManager::loadingBar)
        .Method("LoadLevel", &SplashManager::LoadLevel);
}
