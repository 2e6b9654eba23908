// The preferences store: defaults, persistence, and damaged or unwritable files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Preferences.h"
#include "tests/support/ScratchFolder.h"

namespace fs = std::filesystem;

// Drives the static Preferences store against a scratch data folder and checks what it returns,
// what it leaves on disk and what it warns about. Reload() stands in for a restart: values are
// read from prefs.json again afterwards. The fixture installs the store before it hooks the log,
// so warnings holds just what comes after installation. TearDown unhooks the listener because the
// lambda captures this.
class PreferencesStore : public ::testing::Test {
protected:
    ScratchDataFolder data;
    fs::path dir = data.dir();
    std::vector<std::string> warnings;
    void SetUp() override {
        InstallPreferencesSystem();  // as start-up does
        Debug::SetQuiet(true);
        Debug::SetListener([this](const std::string& level, const std::string& text) {
            if (level == "warning") warnings.push_back(text);
        });
    }
    void TearDown() override {
        Debug::SetListener(nullptr);
    }
};

TEST_F(PreferencesStore, AbsentKeysGiveTheirDefaultAndValuesSurviveARestart) {
    EXPECT_EQ(Preferences::GetInt("LAST_LAYOUT", -1), -1);
    EXPECT_FALSE(fs::exists(dir / "prefs.json"));  // reading makes no file
    Preferences::SetInt("AUDIO_STATUS", 0);
    Preferences::SetInt("LAST_LAYOUT", 12);
    Preferences::Reload();  // as a new run would
    // The fallback 1 differs from the stored 0, so a lost value would show.
    EXPECT_EQ(Preferences::GetInt("AUDIO_STATUS", 1), 0);
    EXPECT_EQ(Preferences::GetInt("LAST_LAYOUT", -1), 12);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(PreferencesStore, ADamagedFileIsKeptAsideWithOneWarning) {
    // Not JSON, a root that is not an object, text where a number belongs, and a number no int can
    // hold. The last sits under a key the test never reads, so one bad entry condemns the whole
    // file.
    for (const char* text : {"{not json", "[1,2]", "{\"AUDIO_STATUS\": \"loud\"}", "{\"A\": 1e40}"}) {
        fs::create_directories(dir);
        fs::remove(dir / "prefs.json.corrupt");
        std::ofstream(dir / "prefs.json") << text;
        Preferences::Reload();
        // Cleared after Reload() and yet one warning is expected, so it has to come from the first
        // GetInt; the second read adds none.
        warnings.clear();
        EXPECT_EQ(Preferences::GetInt("AUDIO_STATUS", 1), 1) << text;
        EXPECT_EQ(Preferences::GetInt("HAPTIC_STATUS", 1), 1) << text;
        ASSERT_EQ(warnings.size(), 1u) << text;
        EXPECT_NE(warnings[0].find("prefs.json"), std::string::npos);
        EXPECT_TRUE(fs::exists(dir / "prefs.json.corrupt")) << text;
        EXPECT_FALSE(fs::exists(dir / "prefs.json")) << text;
    }
}

TEST_F(PreferencesStore, AnUnwritableFolderWarnsOnceAndKeepsValuesForTheRun) {
    // A plain file where the folder should be: no one, root included, can write below it.
    fs::create_directories(dir);
    std::ofstream(dir / "blocker") << "x";
    DataFolder::Set((dir / "blocker" / "data").string());
    Preferences::Reload();
    Preferences::SetInt("AUDIO_STATUS", 0);
    Preferences::SetInt("HAPTIC_STATUS", 0);
    EXPECT_EQ(Preferences::GetInt("AUDIO_STATUS", 1), 0);
    EXPECT_EQ(warnings.size(), 1u);
}
