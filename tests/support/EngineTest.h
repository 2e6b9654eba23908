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
    void TearDown() override {
        Trace::SetListener(nullptr);
        Debug::SetListener(nullptr);
        Engine::Get().ResetForTests();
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
