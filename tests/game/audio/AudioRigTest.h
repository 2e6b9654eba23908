// Shared by the audio and haptics tests: a clean engine with its own data folder, the
// trace and the debug log recorded, and small clips standing in for the game's sounds.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "engine/audio/AudioClip.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Preferences.h"
#include "engine/scene_io/AssetCatalogue.h"
#include "tests/support/EngineTest.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/TraceRecorder.h"

class AudioRigTest : public EngineTest {
protected:
    static constexpr float kMusicLength = 4.0f;  // s
    static constexpr float kWinLength = 1.0f;    // s

    void SetUp() override {
        EngineTest::SetUp();
        AssetCatalogue::Default().AddNamedKind<AudioClip>(
            "sound", {{"music", AudioClip::Silence("music", kMusicLength)}, {"win", AudioClip::Silence("win", kWinLength)}});
        Listen();
    }
    void Listen() override {
        recorder.Start();
        Debug::SetListener([this](const std::string&, const std::string& text) { log.push_back(text); });
    }
    void TearDown() override {
        EngineTest::TearDown();
        AssetCatalogue::Default().RemoveKind("sound");
    }

    // Stores a switch as an earlier run left it (nullopt: never stored).
    void Stored(const char* key, std::optional<int> value) {
        if (value) Preferences::SetInt(key, *value);
        Preferences::Reload();  // read back from the file, as a new run would
    }
    // What the store holds now, as the next run will read it.
    int StoredNow(const char* key) {
        Preferences::Reload();
        return Preferences::GetInt(key, 12345);
    }

    std::vector<nlohmann::json> Events(const std::string& ev) const {
        std::vector<nlohmann::json> out;
        for (auto& e : trace)
            if (e["ev"] == ev) out.push_back(e);
        return out;
    }
    int LogCount(const std::string& line) const {
        int n = 0;
        for (auto& l : log) n += l == line;
        return n;
    }

    ScratchDataFolder dataFolder;  // the preferences the switches are stored in
    TraceRecorder recorder;
    std::vector<nlohmann::json>& trace = recorder.events;
    std::vector<std::string> log;
};
