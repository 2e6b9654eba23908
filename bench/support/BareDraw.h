// The render benchmark's reference: the meshes of a frame the game drew, drawn again with nothing
// else (the sky, then one instanced draw per mesh, from the same camera) and with the instance data
// made once. What the game's frame costs beyond it is the price of the scene: gathering
// renderers and transforms, shadows, lines, labels.
#pragma once

#include <vector>

#include "engine/render/RenderSystem.h"

// One bare frame of `batches` (RenderSystem::LastBatches of a game frame) into the back buffer.
void DrawBare(RenderSystem& renderer, const std::vector<RenderBatch>& batches);
