// The development tools a --dev run adds to the game: the capture tool (HiResScreenShots: Space
// pauses, T and S write captures) in whatever scene is loaded.
#pragma once

// Gives the active scene and every scene loaded from now on a capture tool. The first tool made
// is a root object and stays across loads; a scene that brings its own keeps the one already live.
// Call once per run (the scene manager keeps the listener until it is cleared).
void InstallDevTools();
