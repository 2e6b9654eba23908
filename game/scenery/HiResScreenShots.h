// HiResScreenShots: the development capture tool. Space pauses and resumes the game; T writes a
// level image (the scene without its tutorial canvas and background) as
//   <data folder>/Resources/Level Images/<scene>_Frame.png
// and S a numbered capture, a JPEG (despite its name) beside the data folder:
//   <data folder><scene>_<n>_<width>X<height>.png
// n comes from the device-wide counter "Screenshot" in the preferences store.
//
// The captures read the screen after the frame has been drawn, so they work while paused. A run
// without a window draws no screen: there a capture goes through its steps and log lines but,
// at its write step, writes one warning naming the file it would have written, and no file. A
// capture that cannot be written (the folder of level images is missing, the place beside the
// data folder is read-only) likewise ends with one warning naming the path; the game plays on.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

class HiResScreenShots : public ComponentBase<HiResScreenShots> {
public:
    // The one live tool. Game code reads it; only the tool writes it.
    static Ref<HiResScreenShots> Instance;

    void Awake() override;
    void Update() override;
    void LateUpdate() override;

    Routine captureScreenshot();
    Routine captureScreenshotStore();

    // Where the two kinds of capture go for the active scene and screen (n: the capture's number).
    static std::string LevelImagePath();
    static std::string NumberedCapturePath(int n);

private:
    int screenshotCount = 1;
};
