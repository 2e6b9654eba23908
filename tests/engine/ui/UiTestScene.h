// Shared by the UI tests: a clean engine on a 1080 x 1920 screen with the UI system installed,
// helpers that build canvases and elements in code, a component that records every pointer event
// it hears, and presses queued as the window would queue them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/all/EngineSystems.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/EngineTest.h"

// Writes what it hears into a shared log, prefixed by its object's name.
class PointerRecorder : public ComponentBase<PointerRecorder>, public IPointerDownHandler, public IPointerUpHandler,
                        public IPointerClickHandler, public IInitializePotentialDragHandler,
                        public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    std::vector<std::string>* log = nullptr;
    float threshold = -1;  // >= 0: set as the drag threshold when a press begins
    Vector2 beganAt;

    void Note(const std::string& what) {
        if (log) log->push_back(gameObject()->name + " " + what);
    }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnInitializePotentialDrag(PointerEventData& e) override {
        if (threshold >= 0) e.dragThreshold = threshold;
    }
    void OnBeginDrag(PointerEventData& e) override {
        beganAt = e.position;
        Note("begin");
    }
    void OnDrag(PointerEventData&) override { Note("drag"); }
    void OnEndDrag(PointerEventData&) override { Note("end"); }
};

// A screen area below the canvases, as a level's touch area is.
class ScreenArea : public ComponentBase<ScreenArea>, public IScreenAreaTarget, public IPointerDownHandler {
public:
    UiRect area{{0, 0}, {1080, 1920}};
    std::vector<std::string>* log = nullptr;
    bool ContainsScreenPoint(Vector2 p) const override { return area.Contains(p); }
    void OnPointerDown(PointerEventData&) override {
        if (log) log->push_back(gameObject()->name + " down");
    }
};

class UiTest : public EngineTest {
protected:
    std::vector<std::string> heard;

    void SetUp() override {
        EngineTest::SetUp();
        Input::SetScreenSize(1080, 1920);
        InstallEngineSystems();
    }

    // A canvas whose unit is `pixelsPerUnit` screen pixels.
    static GameObject* MakeCanvas(const std::string& name = "Canvas", float pixelsPerUnit = 1.0f, int order = 0) {
        GameObject* g = GameObject::Create(name);
        g->AddComponent<Canvas>()->sortingOrder = order;
        auto* scaler = g->AddComponent<CanvasScaler>();
        scaler->uiScaleMode = CanvasScaleMode::ConstantPixelSize;
        scaler->scaleFactor = pixelsPerUnit;
        return g;
    }
    // A fixed-size element whose centre sits `pos` from its parent's centre.
    static GameObject* Element(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
        GameObject* g = GameObject::Create(name, parent->transform());
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return g;
    }
    // An element that takes the pointer and records what it hears.
    PointerRecorder* Target(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size) {
        GameObject* g = Element(name, parent, pos, size);
        g->AddComponent<Image>();
        auto* r = g->AddComponent<PointerRecorder>();
        r->log = &heard;
        return r;
    }
    static UiRect RectOf(const GameObject* g) {
        UiPlacement p;
        EXPECT_TRUE(UiLayout::Place(g, &p)) << g->name << " is not on a live canvas";
        return p.rect;
    }

    static void Down(Vector2 p) { Input::QueuePointer({PointerPhase::Down, p, 0}); }
    static void MoveTo(Vector2 p) { Input::QueuePointer({PointerPhase::Move, p, 0}); }
    static void Up(Vector2 p) { Input::QueuePointer({PointerPhase::Up, p, 0}); }
    void Tap(Vector2 p) {
        Down(p);
        Up(p);
        Frames(1);
    }
};
