// A small hidden window with a renderer, for tests that look at drawn pixels. Tests skip when the
// machine has no display with OpenGL 3.3 (run them under xvfb-run).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/all/EngineSystems.h"
#include "engine/core/Engine.h"
#include "engine/platform/Input.h"
#include "engine/render/GameWindow.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"
#include "tests/support/EngineTest.h"

class RenderTest : public EngineTest {
protected:
    static constexpr int kWidth = 90, kHeight = 160;
    static inline GameWindow* window = nullptr;
    static inline std::shared_ptr<RenderSystem> renderer;
    static inline std::string why;

    static void SetUpTestSuite() {
        InstallEngineSystems();  // the window delivers its input to the input system
        window = new GameWindow();
        WindowDesc d;
        d.width = kWidth;
        d.height = kHeight;
        d.hidden = true;
        d.resizable = false;
        d.vsync = false;
        if (!window->Open(d, &why)) return;
        renderer = RenderSystem::Create(&why);
    }
    static void TearDownTestSuite() {
        renderer.reset();
        delete window;
        window = nullptr;
    }
    void SetUp() override {
        EngineTest::SetUp();
        if (!renderer) GTEST_SKIP() << "no OpenGL display: " << why;
        Engine::Get().AddSystem(renderer);
        renderer->SetViewport(kWidth, kHeight);
        Input::SetScreenSize(kWidth, kHeight);
    }
    void TearDown() override {
        if (renderer) Engine::Get().RemoveSystem(renderer.get());
        EngineTest::TearDown();
    }
    // One frame, then what it drew.
    Texture2D Draw() {
        Engine::Get().Frame(kFrame);
        Texture2D t(kWidth, kHeight);
        t.ReadPixels(0, 0, kWidth, kHeight, 0, 0);
        return t;
    }
    static bool Near(Color a, Color b, float tolerance = 0.04f) {
        return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
    }
};
