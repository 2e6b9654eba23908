// Rect layout and canvas scaling: where anchors, pivots, sizes and local scales put an element on
// the screen, and how big a canvas unit is on screens of different shapes.
#include "tests/engine/ui/UiTestScene.h"

#include <cmath>

namespace {

struct RectCase {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, pos, size;
    UiRect expected;
};

TEST(RectTransformTest, AnchorsPivotAndOffsetsPlaceTheRectangleInItsParent) {
    const UiRect parent{{100, 200}, {500, 1000}};  // 400 x 800
    const RectCase cases[] = {
        {"fixed size, centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {{250, 575}, {350, 625}}},
        {"hung from the top edge by its top", {0.5f, 1}, {0.5f, 1}, {0.5f, 1}, {0, -20}, {100, 50}, {{250, 930}, {350, 980}}},
        {"corner pivot at the lower left anchor", {0, 0}, {0, 0}, {0, 0}, {10, 10}, {30, 40}, {{110, 210}, {140, 250}}},
        {"stretched over the parent", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{100, 200}, {500, 1000}}},
        {"stretched with a margin of 20", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {{120, 220}, {480, 980}}},
        {"stretched across, fixed height at the bottom", {0, 0}, {1, 0}, {0.5f, 0}, {0, 30}, {0, 100}, {{100, 230}, {500, 330}}},
        // Stretched with an off-centre pivot: the shrink falls on the side away from the pivot.
        {"stretched, pivot left, shrunk by 100", {0, 0}, {1, 1}, {0, 0.5f}, {0, 0}, {-100, 0}, {{100, 200}, {400, 1000}}},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform rt;
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.anchoredPosition = c.pos;
        rt.sizeDelta = c.size;
        const UiRect r = rt.RectIn(parent);
        EXPECT_TRUE(r.min == c.expected.min) << r.min.x << "," << r.min.y;
        EXPECT_TRUE(r.max == c.expected.max) << r.max.x << "," << r.max.y;
    }
}

TEST(CanvasScalerTest, MatchingWidthOrHeightBlendsOnALogScale) {
    struct Case {
        const char* name;
        ScreenMatchMode mode;
        float match;
        float w, h;
        float scale;
    };
    const Case cases[] = {
        {"reference screen", ScreenMatchMode::MatchWidthOrHeight, 0, 1080, 1920, 1},
        {"half size, width", ScreenMatchMode::MatchWidthOrHeight, 0, 540, 960, 0.5f},
        {"tall phone by width", ScreenMatchMode::MatchWidthOrHeight, 0, 1080, 2340, 1},
        {"tall phone by height", ScreenMatchMode::MatchWidthOrHeight, 1, 1080, 2340, 2340.0f / 1920.0f},
        // Twice as wide and half as tall: the logs cancel at 0.5.
        {"blend of 2 and 0.5", ScreenMatchMode::MatchWidthOrHeight, 0.5f, 2160, 960, 1},
        {"tablet by height", ScreenMatchMode::MatchWidthOrHeight, 1, 1536, 2048, 2048.0f / 1920.0f},
        {"expand keeps the whole reference", ScreenMatchMode::Expand, 0, 1536, 2048, 2048.0f / 1920.0f},
        {"shrink fills the screen", ScreenMatchMode::Shrink, 0, 1536, 2048, 1536.0f / 1080.0f},
        {"match beyond 1 counts as 1", ScreenMatchMode::MatchWidthOrHeight, 3, 1080, 2340, 2340.0f / 1920.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CanvasScaler s;
        s.screenMatchMode = c.mode;
        s.matchWidthOrHeight = c.match;
        EXPECT_NEAR(s.ScaleFor(c.w, c.h), c.scale, 1e-5f);
    }
    CanvasScaler constant;
    constant.uiScaleMode = CanvasScaleMode::ConstantPixelSize;
    constant.scaleFactor = 2.5f;
    EXPECT_FLOAT_EQ(constant.ScaleFor(300, 400), 2.5f) << "a constant size ignores the screen";
}

class CanvasLayoutTest : public UiTest {};

TEST_F(CanvasLayoutTest, TheScalerSizesTheCanvasAndEverythingOnIt) {
    Input::SetScreenSize(540, 960);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>()->matchWidthOrHeight = 1;  // reference 1080 x 1920
    GameObject* top = Element("Top", canvas, {0, -100}, {400, 120});
    auto* rt = top->GetComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0.5f, 1};
    rt->pivot = {0.5f, 1};
    Frames(1);
    EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 0.5f);
    // 400 x 120 canvas units hung 100 units below the top: 200 x 60 pixels, 50 below the top.
    EXPECT_TRUE(RectOf(top) == (UiRect{{170, 850}, {370, 910}}));

    // A screen of another shape: the same element keeps its place relative to the top.
    Input::SetScreenSize(1080, 2340);
    EXPECT_NEAR(RectOf(top).max.y, 2340 - 100 * 2340.0f / 1920.0f, 1e-3f);
}

TEST_F(CanvasLayoutTest, LocalScaleGrowsAnElementAndItsChildrenAboutThePivot) {
    GameObject* canvas = MakeCanvas("Canvas", 2.0f);
    GameObject* button = Element("Button", canvas, {0, -300}, {200, 100});
    GameObject* icon = Element("Icon", button, {50, 0}, {40, 40});
    GameObject* fill = GameObject::Create("Fill", button->transform());  // no RectTransform: fills its parent
    Frames(1);
    // Canvas 540 x 960 units; the button's centre at (270, 180) units = (540, 360) px.
    EXPECT_TRUE(RectOf(button) == (UiRect{{340, 260}, {740, 460}}));
    EXPECT_TRUE(RectOf(icon) == (UiRect{{600, 320}, {680, 400}}));
    EXPECT_TRUE(RectOf(fill) == RectOf(button));

    button->transform()->setLocalScale({0.5f, 0.5f, 0.5f});
    EXPECT_TRUE(RectOf(button) == (UiRect{{440, 310}, {640, 410}})) << "shrunk about its centre";
    EXPECT_TRUE(RectOf(icon) == (UiRect{{570, 340}, {610, 380}})) << "children shrink towards the same pivot";

    // A pivot at the lower left corner keeps that corner in place.
    button->GetComponent<RectTransform>()->pivot = {0, 0};
    button->transform()->setLocalScale({2, 2, 2});
    const UiRect grown = RectOf(button);
    EXPECT_TRUE(grown.min == (Vector2{540, 360}));
    EXPECT_TRUE(grown.max == (Vector2{1340, 760}));
    // A title at scale 0 is a point, and takes no presses.
    button->transform()->setLocalScale({0, 0, 0});
    button->AddComponent<Image>();
    EXPECT_EQ(UiLayout::Raycast(RectOf(button).min), nullptr);
}

TEST_F(CanvasLayoutTest, ElementsListInDrawingOrderAndOnlyWhileLive) {
    GameObject* back = MakeCanvas("Back", 1.0f, 0);
    GameObject* front = MakeCanvas("Front", 1.0f, 5);
    GameObject* later = MakeCanvas("Later", 1.0f, 0);  // same order as Back, came live after it
    GameObject* a = Element("A", back, {}, {10, 10});
    Element("A1", a, {}, {10, 10});
    Element("B", back, {}, {10, 10});
    Element("F", front, {}, {10, 10});
    GameObject* hidden = Element("Hidden", later, {}, {10, 10});
    hidden->SetActive(false);
    Frames(1);
    std::vector<std::string> order;
    for (const UiElement& e : UiLayout::Collect()) order.push_back(e.object->name);
    EXPECT_EQ(order, (std::vector<std::string>{"Back", "A", "A1", "B", "Later", "Front", "F"}));

    later->SetActive(false);
    front->GetComponent<Canvas>()->setEnabled(false);
    order.clear();
    for (const UiElement& e : UiLayout::Collect()) order.push_back(e.object->name);
    EXPECT_EQ(order, (std::vector<std::string>{"Back", "A", "A1", "B"}));
    UiPlacement p;
    EXPECT_FALSE(UiLayout::Place(hidden, &p));
}

}  // namespace
