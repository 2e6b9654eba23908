/*
 * Shows one problem text at the lower left of the screen and clears it after a countdown in
 * unscaled time. Show makes the object on first use and relies on Awake having set Instance by the
 * time AddComponent returns; only then does it store the text and restart the countdown. The
 * object outlives scene loads, so later calls reuse it and replace the text on show.
 */
#include "game/scenery/ContentProblemBanner.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/TextLabel.h"

Ref<ContentProblemBanner> ContentProblemBanner::Instance;

namespace {
// The screen is narrow: a long path is broken after a slash or a space near the edge.
std::string Wrapped(const std::string& text, size_t width) {
    std::string out;
    size_t column = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        column = text[i] == '\n' ? 0 : column + 1;
        // A space or slash breaks the line only in its last quarter. With width 44 that is from
        // column 33 on, and a run without either is cut at column 44.
        if (column >= width || ((text[i] == ' ' || text[i] == '/') && column >= width * 3 / 4)) {
            out += '\n';
            column = 0;
        }
    }
    return out;
}
}  // namespace

void ContentProblemBanner::Show(const std::string& text) {
    if (!Instance) {
        GameObject* g = GameObject::Create("ContentProblemBanner");
        g->AddComponent<ContentProblemBanner>();
    }
    if (ContentProblemBanner* b = Instance.get()) {
        b->text_ = text;
        b->left_ = kSecondsShown;
        if (b->label_) b->label_->text = Wrapped(text, 44);
    }
}

void ContentProblemBanner::Awake() {
    if (Instance && Instance.get() != this) {
        Destroy(gameObject());
        return;
    }
    Instance = this;
    DontDestroyOnLoad(gameObject());
    auto* canvas = gameObject()->AddComponent<Canvas>();
    canvas->sortingOrder = 1001;  // over the game's screens and the designer's tools
    GameObject* g = GameObject::Create("Problem", transform());
    auto* rect = g->AddComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = Vector2(0, 0);
    rect->anchoredPosition = Vector2(12, 12);
    rect->sizeDelta = Vector2(1000, 400);
    auto* label = g->AddComponent<TextLabel>();
    label->fontSize = 20;
    label->alignment = TextAlignment::LowerLeft;
    label->color = Color(1, 0.35f, 0.3f, 1);
    auto* shadow = g->AddComponent<Shadow>();
    shadow->effectColor = Color(0, 0, 0, 0.9f);
    shadow->effectDistance = Vector2(2, -2);
    label_ = label;
}

void ContentProblemBanner::Update() {
    // The first test stops the countdown at rest, so the text is cleared once, in the frame that
    // crosses zero.
    if (left_ > 0 && (left_ -= Time::unscaledDeltaTime()) <= 0) {
        text_.clear();
        if (label_) label_->text.clear();
    }
}

void ContentProblemBanner::OnDestroy() {
    // A duplicate destroyed by Awake ends here too and must not clear the live banner's reference.
    if (Instance.get() == this) Instance = nullptr;
}
