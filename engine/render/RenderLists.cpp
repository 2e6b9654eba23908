/*
 * Installs the RenderLists system into the engine.
 */
#include "engine/render/RenderLists.h"

void InstallRenderLists() { Engine::Get().Install<RenderLists>(); }
