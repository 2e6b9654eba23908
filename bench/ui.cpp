// The UI's own costs: turning a picture into pixel runs for a new size (what a title growing in
// pays every frame of its tween), and laying out a level's canvas to find what a press lands on.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "bench/EngineBenchMain.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasLayout.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Picture.h"
#include "engine/ui/RectTransform.h"

namespace {

std::shared_ptr<Picture> Make(const char* json) { return Picture::FromJson(nlohmann::json::parse(json), "Bench", nullptr); }

// A wide button (a pill sliced to 600 x 170 canvas units at 1 pixel a unit), a new size each time.
void BM_PillAtANewSize(benchmark::State& state) {
    auto pill = Make(R"({"size": [120, 120], "fit": "Slice", "shapes": [{"rect": [0, 0, 120, 120], "radius": 60}]})");
    int grow = 0;
    size_t runs = 0;
    for (auto _ : state) {
        const int w = 300 + (grow % 300), h = 85 + (grow % 85);
        ++grow;
        runs += pill->Spans(w, h, 0.5f + (grow % 300) / 600.0f).size();
    }
    state.counters["runs"] = benchmark::Counter(static_cast<double>(runs) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PillAtANewSize);

// The sound switch's icon (a speaker and two arcs) at 132 x 132 pixels, a new size each time.
void BM_IconAtANewSize(benchmark::State& state) {
    auto icon = Make(R"({"shapes": [{"rect": [12, 37, 32, 63], "radius": 4},
        {"polygon": [[28, 37], [54, 16], [54, 84], [28, 63]]},
        {"ring": [54, 50, 16], "width": 7, "from": -48, "to": 48},
        {"ring": [54, 50, 31], "width": 7, "from": -50, "to": 50}]})");
    int grow = 0;
    for (auto _ : state) {
        const int side = 100 + (grow++ % 64);
        benchmark::DoNotOptimize(icon->Spans(side, side, 1.0f).size());
    }
}
BENCHMARK(BM_IconAtANewSize);

// A canvas the size of a level's: four screens of 16 elements with an image each, half of them
// hidden as between screens; one layout pass and hit test, as each press costs.
void BM_PressOnALevelCanvas(benchmark::State& state) {
    Engine::Get().ResetForTests();
    Input::SetScreenSize(1080, 1920);
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>()->matchWidthOrHeight = 1;
    for (int s = 0; s < 4; ++s) {
        GameObject* screen = GameObject::Create("Screen", canvas->transform());
        auto* rt = screen->AddComponent<RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        for (int i = 0; i < 16; ++i) {
            GameObject* e = GameObject::Create("Element", screen->transform());
            auto* r = e->AddComponent<RectTransform>();
            r->anchoredPosition = {static_cast<float>((i % 4) * 200 - 300), static_cast<float>((i / 4) * 300 - 450)};
            r->sizeDelta = {180, 120};
            e->AddComponent<Image>()->raycastTarget = i % 3 == 0;
        }
        screen->SetActive(s < 2);
    }
    Engine::Get().Frame(1.0 / 60);
    int i = 0;
    for (auto _ : state) {
        const Vector2 at{static_cast<float>((i * 97) % 1080), static_cast<float>((i * 61) % 1920)};
        ++i;
        benchmark::DoNotOptimize(UiLayout::Raycast(at));
    }
    Engine::Get().ResetForTests();
}
BENCHMARK(BM_PressOnALevelCanvas);

}  // namespace

ENGINE_BENCHMARK_MAIN();
