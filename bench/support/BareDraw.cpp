/*
 * Draws opaque batches, then the sky, then transparent ones, which must blend over both; does
 * nothing if BeginView fails.
 */
#include "bench/support/BareDraw.h"

void DrawBare(RenderSystem& renderer, const std::vector<RenderBatch>& batches) {
    if (!renderer.BeginView()) return;
    std::vector<RenderBatch> opaque, seeThrough;
    for (const RenderBatch& b : batches) (b.transparent ? seeThrough : opaque).push_back(b);
    renderer.DrawBatches(opaque, false);
    renderer.DrawSky();
    renderer.DrawBatches(seeThrough, true);
}
