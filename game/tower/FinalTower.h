// FinalTower: the tower of phase three. Each log it catches takes the next slot of the current
// ring (RingSlots, the rings one world unit apart) and raises the platform (bottomGround) by a
// share of the item's height step; the platform's height is the level's score. Every real log
// brings one extra (fake) log of the tower's own making, bonus lines bring batches of them, the
// sky drifts towards its end colour and each full ring bursts confetti. The tower ignores logs,
// and hides its bonus lines, until phase three switches it on.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/render/Material.h"
#include "game/logs/RingSlots.h"

class BonusLine;
class BoxCollider;
class Collider;
class WoodPiece;

class FinalTower : public ComponentBase<FinalTower>, public RingSlots {
public:
    std::vector<Ref<Transform>> woodPiecesRefrence;  // the slots of a ring, children of logsParent
    std::vector<Ref<WoodPiece>> woodPieces;          // logs stacked, in arrival order
    int woodPieceIndex = 0;      // logs stacked
    bool updatebestScore = false;  // the score passed the saved best in this level
    int score = 0;               // ten times (platform height + 0.2), shown in feet
    Ref<Transform> logsParent;
    Ref<BoxCollider> myCollider;  // the tower's trigger volume, found at set-up
    Ref<Transform> bottomGround;  // the platform; rises with every log
    Ref<Transform> fakeWoodCreationPoint;
    Ref<GameObject> confitti;     // template of the burst at each completed ring
    Ref<Transform> bonusLinesparent;
    std::vector<Ref<BonusLine>> bonusLines;
    MaterialPtr skyBoxMat;        // the sky, with colours "_Color1" and "_Color2"
    Color startSkyColor;
    Color EndSkyCOlor;

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(Collider* other) override;

    // Opens the tower: its trigger volume catches logs and its bonus lines show.
    void SwitchOnCollider();
    void AddFakeWood();
    void AddBonusWood(int amount);
    // True while a bonus line's batch is still being made or on its way in: the level is not
    // over until its last log has come.
    bool IsMakingBonusWood();

private:
    Color tempSkyColor;
    int bonusWoodPending = 0;  // bonus logs promised and not yet made
    std::vector<Ref<WoodPiece>> bonusWoodInFlight;  // made and perhaps not yet taken

    Routine AddBonusWoodRoutine(int amount);
    WoodPiece* MakeFakeWood();  // the log made, or null
    void ShowBonusLines(bool shown);
};
