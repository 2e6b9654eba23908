#include "game/scenery/BuildManager.h"

#include "engine/core/Engine.h"
#include "engine/platform/Input.h"

Ref<BuildManager> BuildManager::sharedInstance;

void BuildManager::Awake() {
    if (sharedInstance && sharedInstance.get() != this) {
        DestroyImmediate(this);  // only this duplicate goes; its scene object stays
        return;
    }
    sharedInstance = this;
}

void BuildManager::Update() {
    if (Input::GetKeyDown("1") && stage1) stage1->SetActive(true);
    if (Input::GetKeyDown("2")) {
        if (stage1) stage1->SetActive(false);
        if (stage2) stage2->SetActive(true);
    }
}
