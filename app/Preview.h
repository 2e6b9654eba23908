// `timberyard preview --scene NAME --out sheet.png`: every phase-one and phase-two variant of a
// level on one contact sheet, each from above and from the player's camera, drawn offscreen in a
// hidden window (a display is needed, as for a window run; Xvfb will do).
//
// Sheet layout: one row per variant index, four tiles a row: phase one from above, phase one from
// the phase-one camera, phase two from above, phase two from the phase-two camera. Past nine rows
// the rows continue in a second block to the right. Each tile is labelled with the level, the
// variant and the view; the legend goes to standard output too.
#pragma once

#include <string>

struct PreviewOptions {
    std::string scene;
    std::string outFile;
    std::string contentDir;
    int tileWidth = 180, tileHeight = 320;
};

int RunPreview(const PreviewOptions& options);
