// Analytics reports: one trace event and one appended JSON line each, earlier lines kept, and an
// unwritable data folder costs the file (not the trace) with one warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/DataFolder.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TraceRecorder.h"

namespace fs = std::filesystem;

// Makes analytics calls against a scratch data folder and compares the two records they leave:
// trace events captured in memory and JSON lines read back from disk. SetUp redirects the shared
// data folder setting, quiets the log while collecting its warnings, and starts the trace. The
// tests then report and read the file back through Lines. Folder and listener are global state, so
// TearDown has to reset both.
class AnalyticsReports : public ::testing::Test {
protected:
    ScratchFolder scratch;  // the data folder is made inside it, by the first report
    fs::path dir = scratch.dir();
    TraceRecorder trace;
    // An alias, not a copy, so events recorded later show up here; it must be declared after
    // trace, as members are initialised in order.
    std::vector<nlohmann::json>& traced = trace.events;
    std::vector<std::string> warnings;
    void SetUp() override {
        DataFolder::Set((dir / "data").string());
        Debug::SetQuiet(true);
        Debug::SetListener([this](const std::string& level, const std::string& text) {
            if (level == "warning") warnings.push_back(text);
        });
        trace.Start("analytics");
    }
    void TearDown() override {
        // The listener writes to this fixture's warnings, so it has to go before the fixture does.
        Debug::SetListener(nullptr);
        DataFolder::Set("");
    }
    std::vector<nlohmann::json> Lines() const {
        std::vector<nlohmann::json> out;
        std::ifstream in(dir / "data" / Analytics::kFileName);
        // Parsing throws on a broken line, which fails the test; a file that cannot be opened
        // gives an empty list.
        for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
        return out;
    }
};

TEST_F(AnalyticsReports, EachReportIsTracedAndAppendedAsOneLine) {
    Analytics::LevelStarted("4");
    Analytics::LevelFinished(true, 27.0f, "4");
    Analytics::LevelStarted("5");
    Analytics::LevelFinished(false, 0.0f, "5");

    auto lines = Lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], (nlohmann::json{{"report", "level_started"}, {"level", "4"}}));
    EXPECT_EQ(lines[1], (nlohmann::json{{"report", "level_finished"}, {"completed", true}, {"score", 27.0}, {"level", "4"}}));
    EXPECT_EQ(lines[3]["completed"], false);
    EXPECT_EQ(lines[3]["level"], "5");
    ASSERT_EQ(traced.size(), 4u);
    EXPECT_EQ(traced[1]["report"], "level_finished");
    EXPECT_EQ(traced[1]["score"], 27.0);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(AnalyticsReports, EarlierLinesSurviveALaterRun) {
    fs::create_directories(dir / "data");
    // The temporary stream closes at the end of this statement, so the line is on disk before the
    // report appends to it.
    std::ofstream(dir / "data" / Analytics::kFileName) << R"({"report":"level_started","level":"1"})" << "\n";
    Analytics::LevelFinished(true, 3.0f, "1");
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["report"], "level_started");
    EXPECT_EQ(lines[1]["report"], "level_finished");
}

TEST_F(AnalyticsReports, AnUnwritableFolderWarnsOnceAndTheTraceKeepsEveryReport) {
    fs::create_directories(dir);
    std::ofstream(dir / "data") << "a file where the folder should be";
    Analytics::LevelStarted("2");
    Analytics::LevelFinished(false, 0.0f, "2");
    Analytics::LevelStarted("2");
    EXPECT_EQ(traced.size(), 3u);
    // Three reports fail to reach the file, yet only one warning may come out.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("data"), std::string::npos) << warnings[0];
}
