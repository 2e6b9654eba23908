// SplashManager: the splash screen's loading bar. GameData asks it, before its first frame, to load
// the current level; it fills the bar at one unit per second of game time up to 0.7 (so the
// splash always shows for a moment), then loads the level in the background and lets the bar show
// the load's progress. The level replaces the splash scene, this manager with it.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SharedInstance.h"
#include "engine/ui/Image.h"

class SplashManager : public ComponentBase<SplashManager>, public SharedInstance<SplashManager> {
public:
    Ref<Image> loadingBar;  // its starting fill amount is stored in the scene

    void Awake() override;

    // Starts the routine "LoadSceneAsync" for the named scene.
    void LoadLevel(std::string levelName);

    // The bar for a background load at PROGRESS: left at FILL while the progress is at most 0.7,
    // then progress / 0.9 (a load stands at 0.9 once its data is read), kept within [0, 1].
    static float FillForProgress(float fill, float progress);

private:
    Routine LoadSceneAsync(std::string levelName);
};
