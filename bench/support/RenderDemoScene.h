// A small scene built in code for looking at the renderer without game content: a meadow, a
// road, a few crates, piles of logs, a bonus line with its label, a sky, a sun and a camera.
// The render benchmark draws it with 500 to 5,000 logs (docs/render-demo*.png show it).
#pragma once

class Scene;

// `logs` logs in piles that all stay in view of the camera.
void BuildRenderDemoScene(Scene& scene, int logs);
