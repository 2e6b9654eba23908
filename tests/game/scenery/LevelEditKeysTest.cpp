// --dev designer keys: F5 reads the scene and its templates again (a broken file leaves the old
// scene playing, with the problem shown), PageUp / PageDown step through the phase-one variants.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/all/EngineSystems.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/scene_io/SceneLibrary.h"
#include "game/scenery/DevTools.h"
#include "tests/support/EngineTest.h"

namespace fs = std::filesystem;

// Drives the designer keys with queued key presses against a scratch content folder, then looks at
// which objects and variants are alive afterwards. SetUp writes one template and the scene Yard,
// points the shared SceneLibrary at that folder, loads Yard and only then installs the dev tools,
// whose instance must exist after one frame. Each test changes files on disk through Write,
// presses a key, and reads the outcome from the scene, from LevelEditKeys::Instance or from
// standard error. TearDown gives the library its former folder back, so later tests do not see
// this one.
class LevelEditKeysTest : public EngineTest {
protected:
    fs::path content;
    std::string savedContent;

    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::ClearForTests();
        InstallEngineSystems();
        // The process id keeps test processes that run side by side out of each other's folder.
        content = fs::temp_directory_path() / ("timberyard-editkeys-" + std::to_string(::getpid()));
        fs::remove_all(content);
        fs::create_directories(content / "scenes");
        fs::create_directories(content / "templates");
        savedContent = SceneLibrary::Default().contentDir();
        Write("templates/Post.json", R"({"name": "Post"})");
        // Three phase-one variants, the middle one shown.
        Write("scenes/Yard.json", R"({"objects": [
            {"name": "Crate"},
            {"name": "Phase1", "tag": "LevelPhase1", "children": [
              {"name": "V0", "active": false}, {"name": "V1"}, {"name": "V2", "active": false}]}]})");
        SceneLibrary::Default().SetContentDir(content.string());
        SceneLibrary::Default().RegisterScenes();
        SceneManager::LoadScene("Yard");
        InstallDevTools();
        Frames(1);
        ASSERT_TRUE(LevelEditKeys::Instance);
    }
    void TearDown() override {
        SceneManager::ClearForTests();
        // Clearing the cache keeps content read from the scratch folder from outliving it.
        SceneLibrary::Default().ClearCache();
        SceneLibrary::Default().SetContentDir(savedContent);
        EngineTest::TearDown();
        fs::remove_all(content);
    }
    // The temporary stream closes at the end of the statement, so the whole text is on disk before
    // a key press reads it.
    void Write(const std::string& file, const std::string& text) { std::ofstream(content / file) << text; }
    // Down and up get a frame each, so pressing the same key twice counts as two presses.
    void Press(const char* key) {
        Input::QueueKeyDown(key);
        Frames(1);
        Input::QueueKeyUp(key);
        Frames(1);
    }
    // Looks the root up by tag on each call, because a reload replaces the objects; the scene as
    // first written gives {false, true, false}.
    std::vector<bool> Shown() {
        std::vector<bool> out;
        Transform* root = GameObject::FindWithTag("LevelPhase1")->transform();
        for (int i = 0; i < root->childCount(); ++i) out.push_back(root->GetChild(i)->gameObject()->activeSelf());
        return out;
    }
};

TEST_F(LevelEditKeysTest, ABrokenSceneOrTemplateLeavesTheOldSceneWithTheProblemShown) {
    Ref<GameObject> crate = GameObject::Find("Crate");
    ASSERT_TRUE(crate);
    for (const char* file : {"scenes/Yard.json", "templates/Post.json"}) {
        SCOPED_TRACE(file);
        const std::string path = (content / file).string();
        // The inner block closes the input stream before Write truncates the same file.
        std::string before;
        {
            std::ifstream in(content / file);
            before.assign(std::istreambuf_iterator<char>(in), {});
        }
        Write(file, "{\"objects\": [");
        Press("f5");
        EXPECT_TRUE(crate) << "the old scene stays";
        const std::string& error = LevelEditKeys::Instance->error();
        EXPECT_NE(error.find("not reloaded"), std::string::npos) << error;
        EXPECT_NE(error.find(path + ":1:"), std::string::npos) << error;
        // The second pass needs a sound Yard again, or its error could come from the scene instead
        // of the template.
        Write(file, before);
    }
}

// What `f` wrote on standard error, as a designer's terminal shows it.
std::string StandardErrorOf(const std::function<void()>& f) {
    // Text already buffered goes to the real terminal first; the second flush below puts what f
    // wrote into the capture.
    std::fflush(stderr);
    const int saved = dup(2);
    std::FILE* capture = std::tmpfile();
    dup2(fileno(capture), 2);
    f();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    // Both descriptors share one file offset, which stands at the end after writing.
    std::rewind(capture);
    std::string out;
    for (int c; (c = std::fgetc(capture)) != EOF;) out += static_cast<char>(c);
    std::fclose(capture);
    return out;
}

TEST_F(LevelEditKeysTest, F5SaysOnTheTerminalThatTheSceneWasReadAgain) {
    Debug::SetQuiet(false);
    Debug::SetEchoInfo(false);  // as the game runs unless --verbose
    const std::string said = StandardErrorOf([&] { Press("f5"); });
    Debug::SetEchoInfo(true);
    Debug::SetQuiet(true);
    EXPECT_NE(said.find("F5: Yard read again and live in"), std::string::npos) << said;
}

TEST_F(LevelEditKeysTest, F5ShowsTheFileAsSavedAndKeepsTheVariant) {
    Press("pageup");
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(LevelEditKeys::Instance->variant(), 2);
    // rfind from position 0 tests the beginning only, so the text may go on after the count.
    EXPECT_EQ(LevelEditKeys::Instance->cornerText().rfind("variant 2 / 3", 0), 0u);
    Press("pageup");
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false})) << "past the last it wraps to the first";
    Press("pagedown");
    EXPECT_EQ(LevelEditKeys::Instance->variant(), 2);

    Ref<GameObject> crate = GameObject::Find("Crate");
    // The new file shows V0 while V2 is on screen, so only a variant carried over the reload can
    // give the last expectation.
    Write("scenes/Yard.json", R"({"objects": [
        {"name": "Barrel"},
        {"name": "Phase1", "tag": "LevelPhase1", "children": [
          {"name": "V0"}, {"name": "V1", "active": false}, {"name": "V2", "active": false}]}]})");
    Press("f5");
    EXPECT_FALSE(crate);
    EXPECT_NE(GameObject::Find("Barrel"), nullptr);
    EXPECT_EQ(LevelEditKeys::Instance->error(), "");
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true})) << "the variant being looked at stays";
}
