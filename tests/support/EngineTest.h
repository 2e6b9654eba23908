// Test helpers shared by every test program: a clean engine per test and a way to step it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/all/EngineSystems.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"

class EngineTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        InstallEngineSystems();  // once per program, as the game's start-up does
        Engine::Get().ResetForTests();
        Time::setTimeScale(1.0f);
        Random::InitState(1);
        Debug::SetQuiet(true);
    }
    void TearDown() override { Engine::Get().ResetForTests(); }
    // The reset forgets the trace's and the log's listeners with everything else: a fixture that
    // records them says how here, calls it in its set-up, and gets it again from ResetEngine.
    virtual void Listen() {}
    // A clean engine inside a test (tables whose rows each need a scene of their own), the
    // fixture still listening.
    void ResetEngine() {
        Engine::Get().ResetForTests();
        Listen();
    }
    // Runs whole frames of 1/60 s until `seconds` of real time have passed.
    void Step(double seconds) {
        int frames = static_cast<int>(seconds / kFrame + 0.5);
        for (int i = 0; i < frames; ++i) Engine::Get().Frame(kFrame);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Engine::Get().Frame(kFrame);
    }
};
