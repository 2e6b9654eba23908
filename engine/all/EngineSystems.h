// The engine's systems, installed once at start-up beside the component registration, each into
// its frame slot (Engine.h's SystemSlot): input, UI, physics, animators, tweens, a silent audio
// mixer, the lists of what is live to draw, the haptics and the preferences. Which of them runs
// first is the slot order, never the order content first used them. The renderer is not among
// them: it comes with a window.
#pragma once

void InstallEngineSystems();
