/*
 * Installs the live draw lists and links the UI's drawing to them without owning it.
 */
#include "engine/render/RenderLists.h"

#include "engine/render/UiDrawing.h"

void InstallRenderLists() { Engine::Get().Install<RenderLists>(); }

void SetUiDrawing(const std::shared_ptr<UiDrawing>& drawing) {
    InstallRenderLists();
    RenderLists::Get().ui = drawing;
}

std::shared_ptr<UiDrawing> CurrentUiDrawing() {
    RenderLists* lists = Engine::Get().FindSystem<RenderLists>();
    // Null if the lists are not installed or the drawing has been freed.
    return lists ? lists->ui.lock() : nullptr;
}
