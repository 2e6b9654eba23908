// PauseMenu: Escape stands the game still and shows RESUME, RESTART and QUIT over it; Escape or
// RESUME goes on at the time scale the game had. RESTART plays the current scene again from its
// start (as the lose screen's retry does); QUIT ends the run.
//
// One menu lives for the whole run (the window run makes it from the PauseMenu template and keeps
// it across scene loads); the template's buttons call the three OnClick methods.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/SharedInstance.h"
#include "engine/ui/TextLabel.h"

class PauseMenu : public ComponentBase<PauseMenu>, public SharedInstance<PauseMenu> {
public:
    Ref<GameObject> panel;  // the backdrop and buttons; shown only while paused
    Ref<TextLabel> hint;    // how to go on: the Escape key, or RESUME on a touch screen

    bool paused() const { return paused_; }
    void Pause();
    void OnClickResume();
    void OnClickRestart();
    void OnClickQuit();

    void Awake() override;
    void Update() override;

private:
    bool paused_ = false;
    float timeScaleBefore_ = 1.0f;
};
