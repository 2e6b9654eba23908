// A small scene built in code for looking at the renderer without game content: a meadow, a
// road, a few crates, piles of logs, a bonus line with its label, a sky, a sun and a camera.
// The app may register it as the scene "RenderDemo"; the render benchmark builds it with more
// logs.
#pragma once

class Scene;

// `logs` logs in piles that all stay in view of the camera.
void BuildRenderDemoScene(Scene& scene, int logs);
inline void BuildRenderDemoScene(Scene& scene) { BuildRenderDemoScene(scene, 500); }
