// The event system: which element a press lands on, what it hears through the press, the drag and
// the release, buttons calling their bound method, and the screen areas below the canvases.
#include "tests/engine/ui/UiTestScene.h"

#include <algorithm>

#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/Button.h"

namespace {

class EventSystemTest : public UiTest {};

TEST_F(EventSystemTest, APressGoesToTheTopmostElementThatTakesThePointer) {
    GameObject* canvas = MakeCanvas();
    PointerRecorder* under = Target("Under", canvas, {0, 0}, {600, 600});
    PointerRecorder* over = Target("Over", canvas, {100, 0}, {200, 200});  // later sibling: on top
    GameObject* glass = Element("Glass", canvas, {-100, 0}, {200, 200});  // drawn on top, lets presses through
    glass->AddComponent<Image>()->raycastTarget = false;
    Frames(1);

    const Vector2 centre{540, 960};
    Tap(centre + Vector2{100, 0});
    Tap(centre + Vector2{-100, 0});
    Tap(centre + Vector2{250, 250});
    Tap(centre + Vector2{400, 0});  // outside both
    EXPECT_EQ(heard, (std::vector<std::string>{"Over down", "Over up", "Over click", "Under down", "Under up",
                                               "Under click", "Under down", "Under up", "Under click"}));

    // A canvas with a higher sorting order lies above, whenever it was made.
    heard.clear();
    GameObject* front = MakeCanvas("Front", 1.0f, 1);
    Target("Popup", front, {0, 0}, {100, 100});
    over->gameObject()->SetActive(false);
    under->GetComponent<Image>()->setEnabled(false);
    Frames(1);
    Tap(centre);
    Tap(centre + Vector2{100, 0});  // Over is hidden and Under's image is off: nothing is hit
    EXPECT_EQ(heard, (std::vector<std::string>{"Popup down", "Popup up", "Popup click"}));
}

TEST_F(EventSystemTest, ThePressFindsItsHandlersUpThroughTheParents) {
    GameObject* canvas = MakeCanvas();
    PointerRecorder* panel = Target("Panel", canvas, {0, 0}, {600, 600});
    GameObject* icon = Element("Icon", panel->gameObject(), {0, 0}, {100, 100});
    icon->AddComponent<Image>();
    // A blocker with nothing listening still keeps the press from what lies below it.
    GameObject* blocker = Element("Blocker", canvas, {0, 200}, {600, 100});
    blocker->AddComponent<Image>();
    Frames(1);
    Tap({540, 960});
    Tap({540, 1160});
    EXPECT_EQ(heard, (std::vector<std::string>{"Panel down", "Panel up", "Panel click"}));
}

TEST_F(EventSystemTest, AClickNeedsTheReleaseOverTheSameElement) {
    GameObject* canvas = MakeCanvas();
    Target("A", canvas, {-200, 0}, {200, 200});
    Target("B", canvas, {200, 0}, {200, 200});
    Frames(1);
    const Vector2 a{340, 960}, b{740, 960};

    Down(a);
    MoveTo(b);
    Up(b);
    Frames(1);
    // Slid off and back on again before letting go: a click after all.
    Down(a);
    MoveTo(b);
    MoveTo(a + Vector2{5, 0});
    Up(a + Vector2{5, 0});
    Frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"A down", "A begin", "A drag", "A up", "A end", "A down", "A begin",
                                               "A drag", "A drag", "A up", "A click", "A end"}));
}

TEST_F(EventSystemTest, TheDragBeginsOncePastTheThreshold) {
    struct Case {
        const char* name;
        float systemThreshold;  // < 0: no EventSystem component
        float handlerThreshold; // < 0: the handler leaves it
        Vector2 move;
        bool drags;
    };
    const Case cases[] = {
        {"default 10, exactly 10", -1, -1, {10, 0}, false},
        {"default 10, past it", -1, -1, {0, -10.5f}, true},
        {"diagonal 6-8-10 is not past 10", -1, -1, {6, 8}, false},
        {"the scene's event system sets 30", 30, -1, {20, 0}, false},
        {"the scene's event system sets 30, past it", 30, -1, {31, 0}, true},
        {"the receiver asks for 0", 30, 0, {0.5f, 0}, true},
        {"the receiver asks for 50", -1, 50, {40, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine::Get().ResetForTests();
        heard.clear();
        if (c.systemThreshold >= 0) GameObject::Create("EventSystem")->AddComponent<EventSystem>()->pixelDragThreshold = c.systemThreshold;
        PointerRecorder* r = Target("Pad", MakeCanvas(), {0, 0}, {800, 800});
        r->threshold = c.handlerThreshold;
        Frames(1);
        const Vector2 at{540, 960};
        Down(at);
        MoveTo(at + c.move);
        Frames(1);
        const bool began = std::find(heard.begin(), heard.end(), "Pad begin") != heard.end();
        EXPECT_EQ(began, c.drags);
        if (began) {
            EXPECT_TRUE(r->beganAt == at + c.move) << "the drag begins where the pointer is when it passes";
        }
        Up(at + c.move);
        Frames(1);
        EXPECT_EQ(heard.back(), c.drags ? "Pad end" : "Pad click");
    }
}

TEST_F(EventSystemTest, ANewPressWhileOneIsHeldEndsTheOldOneWithoutAClick) {
    Target("Pad", MakeCanvas(), {0, 0}, {800, 800});
    Frames(1);
    Down({540, 960});
    MoveTo({600, 960});
    Down({500, 900});  // the release of the first press was lost
    Up({500, 900});
    // Other fingers are not routed.
    Input::QueuePointer({PointerPhase::Down, {540, 960}, 1});
    Input::QueuePointer({PointerPhase::Up, {540, 960}, 1});
    Frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"Pad down", "Pad begin", "Pad drag", "Pad up", "Pad end", "Pad down",
                                               "Pad up", "Pad click"}));
    EXPECT_FALSE(UiEvents::pressHeld());
}

TEST_F(EventSystemTest, PressesNoCanvasElementTakesGoToTheScreenAreasBelow) {
    GameObject* canvas = MakeCanvas();
    Target("Switch", canvas, {-400, 800}, {150, 150});  // top left corner
    auto* area = GameObject::Create("PlayArea")->AddComponent<ScreenArea>();
    area->log = &heard;
    area->area = {{0, 0}, {1080, 960}};  // the lower half
    Frames(1);
    Tap({140, 1760});  // on the switch
    Tap({540, 400});   // on the play area
    Tap({540, 1400});  // on neither
    area->gameObject()->SetActive(false);
    Tap({540, 400});
    EXPECT_EQ(heard, (std::vector<std::string>{"Switch down", "Switch up", "Switch click", "PlayArea down"}));

    // A screen covering everything takes every press, even where it listens to nothing.
    area->gameObject()->SetActive(true);
    heard.clear();
    GameObject* cover = GameObject::Create("Cover", canvas->transform());
    auto* rt = cover->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 1};
    rt->sizeDelta = {0, 0};
    cover->AddComponent<Image>()->color = Color::clear();
    Frames(1);
    Tap({540, 400});
    EXPECT_TRUE(heard.empty());
}

// A component the buttons below call through a binding, as a scene file would bind it.
class ClickCounter : public ComponentBase<ClickCounter> {
public:
    int clicks = 0;
    int lastArg = 0;
    void Bump() { ++clicks; }
    void BumpBy(int n) {
        clicks += n;
        lastArg = n;
    }
};

TEST_F(EventSystemTest, AButtonCallsItsBoundMethodWhenClicked) {
    ComponentRegistry registry;
    registry.Add<ClickCounter>("ClickCounter").Method("Bump", &ClickCounter::Bump).Method("BumpBy", &ClickCounter::BumpBy);
    GameObject* manager = GameObject::Create("Manager");
    auto* counter = manager->AddComponent<ClickCounter>();

    GameObject* canvas = MakeCanvas();
    GameObject* go = Element("Go", canvas, {0, 0}, {300, 120});
    go->AddComponent<Image>();
    auto* button = go->AddComponent<Button>();
    button->onClick.target = manager;
    button->onClick.type = registry.FindShared("ClickCounter");
    button->onClick.method = "BumpBy";
    button->onClick.arg = 5;
    GameObject* caption = Element("Caption", go, {0, 0}, {200, 80});  // an icon on the button
    caption->AddComponent<Image>()->raycastTarget = true;
    Frames(1);

    Down({540, 960});
    Frames(1);
    EXPECT_TRUE(button->pressed()) << "held down: drawn darker";
    EXPECT_EQ(counter->clicks, 0) << "a press alone is no click";
    Up({540, 960});
    Frames(1);
    EXPECT_FALSE(button->pressed());
    EXPECT_EQ(counter->clicks, 5);
    EXPECT_EQ(counter->lastArg, 5);

    button->onClick.method = "Bump";
    button->onClick.arg = {};
    Tap({540 + 100, 960});  // off the caption, still on the button
    EXPECT_EQ(counter->clicks, 6);

    Down({540, 960});
    MoveTo({900, 960});  // slid off before letting go
    Up({900, 960});
    Frames(1);
    EXPECT_EQ(counter->clicks, 6);

    button->interactable = false;
    Tap({540, 960});
    EXPECT_EQ(counter->clicks, 6) << "not interactable";
    button->interactable = true;
    Destroy(manager);
    Frames(1);
    Tap({540, 960});  // the bound object is gone: nothing to call, nothing breaks
    EXPECT_EQ(Engine::Get().activeScene()->rootObjects().size(), 1u);
}

TEST_F(EventSystemTest, ADragThatGoesToAnotherObjectThanTheClickCancelsTheClick) {
    // A list you drag that holds buttons: dragging over a button scrolls the list, it clicks nothing.
    GameObject* canvas = MakeCanvas();
    PointerRecorder* list = Target("List", canvas, {0, 0}, {800, 800});
    GameObject* item = Element("Item", list->gameObject(), {0, 0}, {300, 100});
    item->AddComponent<Image>();
    auto* button = item->AddComponent<Button>();
    int clicks = 0;
    button->onClickInCode = [&] { ++clicks; };
    Frames(1);
    Down({540, 960});
    MoveTo({540, 990});  // 30 px: past the default threshold, still over the button
    Up({540, 990});
    Frames(1);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"List begin", "List drag", "List end"}));
    Tap({540, 960});
    EXPECT_EQ(clicks, 1) << "a tap on it still clicks";
}

}  // namespace
