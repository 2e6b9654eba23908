// `timberyard validate` on what a level means, not only how it is written: each broken copy of the
// gate-pair level is reported at the JSON pointer of the value at fault, and a file of a copied
// content folder is judged against that folder.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "tests/e2e/RunSupport.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

const std::string kFixture = std::string(TIMBERYARD_FIXTURES_DIR) + "/track";
const char* kScene = "scenes/GatePair.json";
// Pointers into the gate-pair level.
const std::string kPlayer = "/objects/3/components/0/PlayerManager";
const std::string kVariant0 = "/objects/11/children/0";
const std::string kGate0 = kVariant0 + "/children/0";
const std::string kGate1 = kVariant0 + "/children/1";

ordered_json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return ordered_json::parse(in, nullptr, true, true);
}
void WriteJson(const fs::path& p, const ordered_json& j) { std::ofstream(p) << j.dump(1); }

// A copy of the fixture folder, with its level changed by EDIT.
fs::path BrokenCopy(const std::string& name, const std::function<void(ordered_json&)>& edit) {
    fs::path dir = FreshDir("levelcheck-" + name);
    fs::copy(kFixture, dir, fs::copy_options::recursive);
    ordered_json scene = ReadJson(dir / kScene);
    edit(scene);
    WriteJson(dir / kScene, scene);
    return dir;
}

ordered_json& At(ordered_json& j, const std::string& pointer) { return j[ordered_json::json_pointer(pointer)]; }

struct MeaningCase {
    const char* name;
    std::function<void(ordered_json&)> edit;
    std::vector<std::string> expected;  // "POINTER: start of the message"
};

TEST(LevelChecks, EachBrokenMeaningIsReportedAtItsPointer) {
    const std::vector<MeaningCase> cases = {
        {"gate_off_track", [](ordered_json& s) { At(s, kGate0 + "/transform/position") = {40, 2.8, 7}; },
         {kGate0 + ": 'Gate0' in variant 'Track00' stands at x 40, z 7, off the track"}},
        {"reach_reversed", [](ordered_json& s) { At(s, kPlayer + "/minX") = 3; },
         {kPlayer + "/maxX: maxX (2.2) must be greater than minX (3)"}},
        {"gates_too_close",
         [](ordered_json& s) {
             // Just down the slope from the first gate, at its height.
             ordered_json first = At(s, kGate0 + "/transform/position");
             At(s, kGate1 + "/transform/position") = {first[0], first[1], first[2].get<double>() + 0.6};
         },
         {kGate1 + ": gates 'Gate0' and 'Gate1' in variant 'Track00' stand 0.6 apart, not more than a log's length (1)"}},
        {"base_zero", [](ordered_json& s) { At(s, kGate0 + "/components/0/Multiplier/multiplyValue") = 0; },
         {kGate0 + "/components/0/Multiplier/multiplyValue: expected 1 to 10000, got 0"}},
        {"burnable_negative",
         [](ordered_json& s) {
             At(s, kVariant0 + "/children").push_back(
                 {{"name", "Block"},
                  {"transform", {{"position", {0, 2, 10}}}},
                  {"components",
                   {{{"Obstacle", {{"amountToBurn", -3}}}},
                    {{"TrackElement", {{"kind", "obstacle"}, {"effect", "Burn"}, {"footprint", "LevelPhase1/Track00/Block"},
                                       {"shown", "LevelPhase1/Track00/Block"}}}},
                    {{"BoxCollider", {{"isTrigger", true}}}},
                    {{"TextLabel", ordered_json::object()}}}}});
         },
         {kVariant0 + "/children/4/components/0/Obstacle/amountToBurn: expected 1 to 10000, got -3"}},
        // An element the players cannot see: a block with no description, and a described one that
        // says neither where a log meets it nor what it shows.
        {"element_undescribed",
         [](ordered_json& s) {
             ordered_json& children = At(s, kVariant0 + "/children");
             children.push_back({{"name", "Bare"},
                                 {"transform", {{"position", {0, 2, 10}}}},
                                 {"components", {{{"Obstacle", ordered_json::object()}}}}});
             children.push_back({{"name", "Vague"},
                                 {"transform", {{"position", {0, 2, 12}}}},
                                 {"components", {{{"TrackElement", {{"kind", "gate"}, {"effect", "Multiply"}}}}}}});
         },
         {kVariant0 + "/children/4: 'Bare' in variant 'Track00' is a burnable block without a TrackElement",
          kVariant0 + "/children/5/components/0/TrackElement: 'Vague' in variant 'Track00' has no footprint",
          kVariant0 + "/children/5/components/0/TrackElement: 'Vague' in variant 'Track00' (Multiply) shows no value"}},
        {"one_log_no_gates",
         [](ordered_json& s) {
             At(s, kPlayer + "/initialNumberOfWoodPieces") = 1;
             for (auto& variant : At(s, "/objects/11/children")) {
                 auto& children = variant["children"];
                 children.erase(children.begin(), children.begin() + 2);  // Gate0, Gate1
             }
         },
         {kPlayer + "/initialNumberOfWoodPieces: 1 logs cannot be won: at best 1 logs reach the stack"}},
        // A pit crossing the track whose far marker lies beside it, and one that lost its markers.
        {"hazard_runs_off_track",
         [](ordered_json& s) {
             ordered_json& children = At(s, kVariant0 + "/children");
             children.push_back({{"name", "HazardPath"},
                                 {"children",
                                  {{{"name", "A"}, {"transform", {{"position", {-1, 2, 10}}}}},
                                   {{"name", "B"}, {"transform", {{"position", {40, 2, 10}}}}}}}});
             children.push_back({{"name", "Hazard"},
                                 {"tag", "Pit"},
                                 {"transform", {{"position", {-1, 2, 10}}}},
                                 {"components",
                                  {{{"DeadZone", ordered_json::object()}},
                                   {{"BoxCollider", {{"isTrigger", true}}}},
                                   {{"TrackElement", {{"kind", "movingpit"}, {"effect", "Remove"},
                                                      {"footprint", "LevelPhase1/Track00/Hazard"},
                                                      {"run", "LevelPhase1/Track00/HazardPath"}}}},
                                   {{"Shuttle", {{"speed", 1.5}, {"wayPointsParent", "LevelPhase1/Track00/HazardPath"}}}}}}});
             children.push_back({{"name", "Stuck"},
                                 {"transform", {{"position", {1, 2, 10}}}},
                                 {"components", {{{"DeadZone", ordered_json::object()}}, {{"Shuttle", {{"speed", 1.5}}}}}}});
         },
         {kVariant0 + "/children/4/children/1: 'Hazard' in variant 'Track00' travels to x 40, z 10 (marker 'B'), off the track",
          kVariant0 + "/children/6/components/1/Shuttle: 'Stuck' in variant 'Track00' has fewer than two markers"}},
        {"arrow_cannot_turn", [](ordered_json& s) { At(s, kPlayer + "/gamePlayControlIsAiming") = true; },
         {"/objects/6/children/8: the arrow 'Arrow1' rests with quaternion x"}},
    };
    for (const MeaningCase& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = BrokenCopy(c.name, c.edit);
        const std::string file = (dir / kScene).string();
        // No --content: the folder the file lives in is the one it is checked against.
        RunResult r = RunGame("validate '" + file + "'");
        EXPECT_EQ(r.exitCode, 1) << r.output;
        for (const std::string& e : c.expected)
            EXPECT_NE(r.output.find(file + ": " + e), std::string::npos) << "wanted: " << e << "\n" << r.output;
        // Only the fault made: one line per expected problem, and the summary.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), static_cast<long>(c.expected.size()) + 1) << r.output;
        fs::remove_all(dir);
    }
}

// Materials, pictures and sounds are read as the game reads them, and a copied folder's own assets
// count for its files.
TEST(LevelChecks, AssetFilesAreReadAndACopiedFolderStandsOnItsOwn) {
    fs::path dir = BrokenCopy("assets", [](ordered_json& s) {
        // A material only the copy has: the gate's frame.
        At(s, kGate0 + "/children/0/components/0/MeshRenderer/material") = "OnlyInTheCopy";
    });
    WriteJson(dir / "materials/OnlyInTheCopy.json", {{"color", "#FF0000"}});
    RunResult clean = RunGame("validate '" + (dir / kScene).string() + "'");
    EXPECT_EQ(clean.exitCode, 0) << clean.output;

    WriteJson(dir / "materials/Track.json", {{"color", "#GG0000"}});
    fs::create_directories(dir / "pictures");
    WriteJson(dir / "pictures/Broken.json", {{"shapes", 3}});
    fs::create_directories(dir / "sounds");
    std::ofstream(dir / "sounds/hum.wav") << "not a sound";
    RunResult r = RunGame("validate '" + dir.string() + "'");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    for (const std::string& e : {(dir / "materials/Track.json").string() + ": /color: ",
                                 (dir / "pictures/Broken.json").string() + ": /shapes: ",
                                 (dir / "sounds/hum.wav").string() + ": /: cannot be read as a sound"})
        EXPECT_NE(r.output.find(e), std::string::npos) << "wanted: " << e << "\n" << r.output;
    fs::remove_all(dir);
}

}  // namespace
