// One engine reset is the test reset: what the systems keep for the run (a quit asked for, the
// live labels and particle systems, the materials) and who listens to the trace and the log are
// forgotten by it, and a run that asked nothing is untouched. The shutdown closes the run's files.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/TextLabel.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ScratchFolder.h"

namespace {

// Changes the engine's global state, calls ResetForTests in the middle of a test and looks at what
// is left. The assertions before each reset prove the state was really there, so the checks after
// it cannot pass on nothing. The file checks log one line after the reset and one after Shutdown,
// which is why those two calls must keep their order.
class EngineReset : public EngineTest {};

TEST_F(EngineReset, ForgetsAQuitAndTheLiveListsTheSystemsKeep) {
    EXPECT_FALSE(Application::quitRequested());
    Application::Quit();
    GameObject* g = GameObject::Create("Sign");
    g->AddComponent<TextLabel>()->text = "X4";
    g->AddComponent<ParticleSystem>();
    Frames(1);
    ASSERT_TRUE(Application::quitRequested()) << "a quit holds until the run ends";
    ASSERT_EQ(TextLabel::Live().size(), 1u);
    ASSERT_EQ(ParticleSystem::Live().size(), 1u);

    Engine::Get().ResetForTests();
    EXPECT_FALSE(Application::quitRequested());
    EXPECT_TRUE(TextLabel::Live().empty());
    EXPECT_TRUE(ParticleSystem::Live().empty());

    GameObject* again = GameObject::Create("Sign");
    again->AddComponent<TextLabel>();
    // Switching off must take the label out of the list and switching on must add it; an add
    // without the removal would leave two entries.
    again->SetActive(false);
    again->SetActive(true);
    EXPECT_EQ(TextLabel::Live().size(), 1u) << "a label switched off and on is listed once";
}

// Opens the file anew on each call, so it sees only what has been flushed while the engine may
// still hold the file open. A file that cannot be opened reads as an empty string.
std::string Read(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(EngineReset, ForgetsTheListenersAndTheMaterialsButTheRunsFilesStayOpenUntilShutdown) {
    ScratchFolder dir;
    const std::string trace = dir.path() + "/trace.jsonl", log = dir.path() + "/run.log";
    ASSERT_TRUE(Trace::Open(trace));
    ASSERT_TRUE(Debug::OpenLogFile(log));
    int heardTrace = 0, heardLog = 0;
    // Both listeners count into locals of this test by reference, so they must not be called once
    // it has returned.
    Trace::SetListener([&](const nlohmann::json&) { ++heardTrace; });
    Debug::SetListener([&](const std::string&, const std::string&) { ++heardLog; });
    const Color logBrown = Materials::Find("Log")->color();
    Materials::Find("Log")->setColor(Color::red());
    Materials::Register(std::make_shared<Material>("Paint", Color::red()));
    // One log line reaches both listeners, because a log line is also a trace event.
    Debug::Log("before the reset");
    ASSERT_EQ(heardTrace, 1);
    ASSERT_EQ(heardLog, 1);

    Engine::Get().ResetForTests();
    Debug::Log("after the reset");
    EXPECT_EQ(heardTrace, 1) << "the last test's listener hears nothing of the next";
    EXPECT_EQ(heardLog, 1);
    EXPECT_FALSE(Materials::Exists("Paint"));
    EXPECT_EQ(Materials::Find("Log")->color(), logBrown) << "a built-in material is back in its own colour";
    EXPECT_NE(Read(trace).find("after the reset"), std::string::npos) << "the trace file is the run's";
    EXPECT_NE(Read(log).find("after the reset"), std::string::npos);

    Engine::Get().Shutdown();
    Debug::Log("after the end");
    EXPECT_EQ(Read(trace).find("after the end"), std::string::npos);
    EXPECT_EQ(Read(log).find("after the end"), std::string::npos);
    EXPECT_NE(Read(log).find("after the reset"), std::string::npos) << "closed, not emptied";
}

}  // namespace
