// What the capture tool tests share: a data folder of their own per test, a record of the debug
// log, and a tool on a root object.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/all/EngineSystems.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Input.h"
#include "engine/platform/Preferences.h"
#include "game/scenery/HiResScreenShots.h"

// Gives each capture test a data folder of its own and a record of what the tool logs. Begin comes
// before the tool is made and End after the last check, because in between the process-wide data
// folder, preferences and debug listener all serve this one rig. Messages reach the log through
// the listener in the order they were sent, and the query methods read them back by level or exact
// text.
struct LogLine {
    std::string level, text;
};

// The listener holds a pointer to this object, so a rig must stay in place between Begin and End.
class CaptureRig {
public:
    std::filesystem::path root;     // holds the data folder; numbered captures land here too
    std::filesystem::path dataDir;  // root/data
    std::vector<LogLine> log;

    void Begin(const std::string& testName) {
        root = std::filesystem::temp_directory_path() /
               ("timberyard-capture-" + testName + "-" + std::to_string(::getpid()));
        // The process id keeps parallel runs apart; a folder left under the same name is emptied
        // first.
        std::filesystem::remove_all(root);
        dataDir = root / "data";
        std::filesystem::create_directories(dataDir);
        DataFolder::Set(dataDir.string());
        Preferences::Reload();
        InstallEngineSystems();
        log.clear();
        Debug::SetListener([this](const std::string& level, const std::string& text) { log.push_back({level, text}); });
    }
    void End() {
        Debug::SetListener(nullptr);
        DataFolder::Set("");
        Preferences::Reload();
        std::filesystem::remove_all(root);
    }

    static HiResScreenShots* MakeTool(const char* name = "Capture tool", Transform* parent = nullptr) {
        return GameObject::Create(name, parent)->AddComponent<HiResScreenShots>();
    }
    static void Press(const char* key) {
        // Both events are queued before the next frame, so the key is up again for a later Press.
        Input::QueueKeyDown(key);
        Input::QueueKeyUp(key);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (auto& l : log) out.push_back(l.text);
        return out;
    }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> out;
        for (auto& l : log)
            if (l.level == "warning") out.push_back(l.text);
        return out;
    }
    int Count(const std::string& text) const {
        int n = 0;
        // Whole texts are compared, so "starting to take screenshot" does not count the line that
        // ends in LEVELS.
        for (auto& l : log) n += l.text == text;
        return n;
    }
    void LevelImageFolder() const { std::filesystem::create_directories(dataDir / "Resources" / "Level Images"); }
};
