/*
 * Switches the two building stages by key; with both keys pressed in one frame, key 2 runs last
 * and stage one ends hidden.
 */
#include "game/scenery/BuildManager.h"

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"

void BuildManager::Awake() { ClaimSharedInstance(DuplicateRemoves::Component); }

void BuildManager::Update() {
    if (Input::GetKeyDown("1") && stage1) stage1->SetActive(true);
    if (Input::GetKeyDown("2")) {
        if (stage1) stage1->SetActive(false);
        if (stage2) stage2->SetActive(true);
    }
}
