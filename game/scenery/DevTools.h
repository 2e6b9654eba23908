// The development tools a --dev run adds to the game: the capture tool (HiResScreenShots: Space
// pauses, T and S write captures) in whatever scene is loaded, and the level designer's keys
// (LevelEditKeys): F5 reads the scene and its templates from disk again, PageUp / PageDown show
// the next or previous phase-one variant, whose index stands in the top left corner.
#pragma once

#include <chrono>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

class TextLabel;

// Gives the active scene and every scene loaded from now on a capture tool, and the run one set
// of designer keys. The first tool made is a root object and stays across loads; a scene that
// brings its own keeps the one already live. Call once per run (the scene manager keeps the
// listener until it is cleared).
void InstallDevTools();

class LevelEditKeys : public ComponentBase<LevelEditKeys> {
public:
    static Ref<LevelEditKeys> Instance;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // Reads the active scene's file and every template file again and, when all of them read,
    // loads the scene afresh (at the end of this frame), showing the same phase-one variant. A
    // file that cannot be read or is not JSON leaves the old scene playing: the problem shows on
    // screen and in the terminal, and Reload returns false.
    bool Reload();
    // Shows phase-one variant `index` of the level (wrapping around); false in a scene without
    // variants.
    bool ShowVariant(int index);
    int variant() const { return variant_; }
    const std::string& error() const { return error_; }
    // The text in the corner: "variant 3 / 18" (empty outside a level).
    std::string cornerText() const;

    // Told by the scene manager after every load (a reload shows how long it took).
    void SceneLoaded();

private:
    void ShowError(const std::string& text);
    Ref<TextLabel> corner_, message_;
    std::string error_;
    int variant_ = -1;
    int keepVariant_ = -1;  // to show again once a reload is live
    bool reloading_ = false;
    std::chrono::steady_clock::time_point reloadStarted_{};
    float messageLeft_ = 0;  // unscaled seconds the message still shows
};
