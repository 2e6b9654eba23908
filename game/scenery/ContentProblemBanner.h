// A content file that could not be read while the game played on (a scene being rewritten in
// place at a level change, say): the problem stands at the bottom of the screen for a while, over
// every scene, in any run. The terminal and the log have it as well.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class TextLabel;

class ContentProblemBanner : public ComponentBase<ContentProblemBanner> {
public:
    static Ref<ContentProblemBanner> Instance;
    static constexpr float kSecondsShown = 10.0f;  // unscaled, so a paused game shows it too

    // Shows TEXT, making the banner on first use (it stays across loads).
    static void Show(const std::string& text);
    const std::string& text() const { return text_; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    Ref<TextLabel> label_;
    std::string text_;
    float left_ = 0;
};
