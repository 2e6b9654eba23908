// BreakableWood: a wall across the track that gives way when enough logs press into it at once.
// It counts the logs inside its volume now (they leave it again when they bounce back), shows the
// fraction to its animator as "amount", and at the threshold breaks: its colliders go, its break
// effects start, it plays "break" and its number shrinks away.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class Animator;
class BoxCollider;
class CapsuleCollider;
class Collider;
class TextLabel;
class WoodPiece;

class BreakableWood : public ComponentBase<BreakableWood> {
public:
    int numberTobreak = 0;                           // logs inside at once that break it
    bool isActive = true;                            // until it breaks
    int currentWoodNumber = 0;                       // logs inside the volume now
    std::vector<Ref<BoxCollider>> boxColliders;      // parts of the wall, off at the break
    std::vector<Ref<CapsuleCollider>> capsuleColliders;
    std::vector<Ref<WoodPiece>> currentWood;         // the logs inside, each once
    std::vector<Ref<GameObject>> breakEffects;       // switched on at the break
    Ref<TextLabel> numberTobreakText;                // shows numberTobreak; its parent shrinks at the break

    void AdjustAnimation();
    void Break();

    void Start() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

private:
    Ref<Animator> anim;

    bool Holds(const WoodPiece* log) const;
};
