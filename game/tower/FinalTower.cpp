#include "game/tower/FinalTower.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/TextLabel.h"
#include "game/GameEvents.h"
#include "game/flow/GameManager.h"
#include "game/logs/PlayerManager.h"
#include "game/logs/WoodPiece.h"
#include "game/progress/GameData.h"
#include "game/tower/BonusLine.h"

namespace {
// The logs' rings stand one world unit apart, whatever the item's step the platform rises by.
constexpr float kRingHeight = 1.0f;

void PaintSky(const MaterialPtr& sky, Color c) {
    if (!sky) return;
    sky->SetColor("_Color1", c);
    sky->SetColor("_Color2", c);
}
}  // namespace

void FinalTower::Awake() {
    if (GameManager* gm = GameManager::sharedInstance.get()) gm->finalTower = this;

    PaintSky(skyBoxMat, startSkyColor);
    tempSkyColor = startSkyColor;

    if (Transform* parent = logsParent.get())
        for (Transform* slot : parent->children()) {
            woodPiecesRefrence.push_back(slot);
            // The slot markers only help place the slots in the scene.
            for (MeshRenderer* r : slot->gameObject()->GetComponentsInChildren<MeshRenderer>(true))
                r->setEnabled(false);
        }

    if (Transform* parent = bonusLinesparent.get())
        for (int i = 0; i < parent->childCount(); ++i) {
            BonusLine* line = parent->GetChild(i)->gameObject()->GetComponent<BonusLine>();
            if (!line) continue;
            bonusLines.push_back(line);
            // Labels count up from the lowest line; they say nothing about the bonus itself.
            if (line->xText) line->xText->text = std::string("X").append(std::to_string(i + 2));
        }
}

void FinalTower::Start() {
    myCollider = GetComponent<BoxCollider>();
    // Logs pass the tower unnoticed until phase three switches it on.
    if (myCollider) myCollider->setEnabled(false);
    // The lines stand across the item's spot: until the tower opens they would only cross the
    // views of the track and of the item.
    ShowBonusLines(false);
}

void FinalTower::SwitchOnCollider() {
    if (myCollider) myCollider->setEnabled(true);
    ShowBonusLines(true);
}

void FinalTower::ShowBonusLines(bool shown) {
    for (const Ref<BonusLine>& line : bonusLines)
        if (line && line->gameObject() != gameObject()) line->gameObject()->SetActive(shown);
}

void FinalTower::OnTriggerEnter(Collider* other) {
    WoodPiece* log = other->gameObject()->GetComponent<WoodPiece>();
    GameManager* gm = GameManager::sharedInstance.get();
    // A burning or dissolving log (one a hidden item took just before the tower opened over it)
    // is spent already and shrinking away: it would leave a gap in the ring.
    if (!log || log->isBuilding || log->isFired || !gm || gm->gameState != GameState::InGame) return;
    // A tower without slots has no place for a log: it lets it fall through.
    if (woodPiecesRefrence.empty()) return;
    const int slots = static_cast<int>(woodPiecesRefrence.size());

    log->StartStack(false);
    woodPieces.push_back(log);
    if (Transform* slot = woodPiecesRefrence[ringCounterIndex].get()) {
        log->positionDestination = RingPosition(slot->position(), kRingHeight);
        log->rotationDestination = slot->rotation();
    }
    log->speed *= 5.0f;
    const bool ringCompleted = AdvanceSlot(slots);
    woodPieceIndex += 1;
    Trace::Emit(GameEvents::kCaught, {{"by", "tower"}, {"count", woodPieceIndex}});

    // A full ring lifts the platform by one of the item's height steps.
    const float heightStep = gm->TowerHeightStep();
    if (Transform* ground = bottomGround.get()) {
        Vector3 p = ground->localPosition();
        p.y += heightStep / static_cast<float>(slots);
        ground->setLocalPosition(p);
    }

    tempSkyColor = Color::Lerp(tempSkyColor, EndSkyCOlor, 0.015f * Time::deltaTime());
    PaintSky(skyBoxMat, tempSkyColor);

    // A platform that rises by several logs between two physics steps can carry its sensor past
    // a line's thin trigger without the two ever overlapping: a line the platform has risen
    // past is reached all the same.
    if (Transform* ground = bottomGround.get()) {
        const float groundY = ground->position().y;
        for (const Ref<BonusLine>& line : bonusLines)
            if (line && !line->isActive && line->transform()->position().y <= groundY) line->Activate();
    }

    const float height = bottomGround ? bottomGround->localPosition().y : 0.0f;
    score = Mathf::RoundToInt((height + 0.2f) * 10.0f);

    // The best score changes in memory here; the save of the win writes it.
    if (GameData* data = GameData::sharedInstance.get()) {
        PlayerData& record = data->playerDataInstance;
        if (score > record.bestScore) {
            const bool first = !updatebestScore;
            if (first) Trace::Emit(GameEvents::kBestScore, {{"score", score}});
            updatebestScore = true;
            record.bestScore = score;
            GameManager::TowerAboveBest(score, first);
        }
    }

    if (log->isReal) AddFakeWood();

    if (ringCompleted)
        if (GameObject* burst = confitti.get())
            Instantiate(burst, bottomGround ? bottomGround->position() : transform()->position(),
                        burst->transform()->rotation());

    GameManager::LogCaught({.by = LogCatcher::Tower, .count = score});
}

void FinalTower::AddFakeWood() { MakeFakeWood(); }

WoodPiece* FinalTower::MakeFakeWood() {
    PlayerManager* pm = PlayerManager::sharedInstance.get();
    GameObject* tmpl = pm ? pm->woodTemplate.get() : nullptr;
    if (!tmpl || !fakeWoodCreationPoint) return nullptr;
    // Outside the log parent: a fake log never holds back the end of the phase.
    GameObject* copy = Instantiate(tmpl, fakeWoodCreationPoint->position(), tmpl->transform()->rotation());
    WoodPiece* log = copy ? copy->GetComponent<WoodPiece>() : nullptr;
    if (log) log->isReal = false;
    return log;
}

bool FinalTower::IsMakingBonusWood() {
    if (bonusWoodPending > 0) return true;
    std::erase_if(bonusWoodInFlight, [](const Ref<WoodPiece>& log) { return !log || log->isBuilding; });
    return !bonusWoodInFlight.empty();
}

void FinalTower::AddBonusWood(int amount) {
    if (amount > 0) bonusWoodPending += amount;
    StartCoroutine("AddBonusWoodRoutine", AddBonusWoodRoutine(amount));
}

Routine FinalTower::AddBonusWoodRoutine(int amount) {
    for (int i = 0; i < amount; ++i) {
        bonusWoodPending -= 1;
        if (WoodPiece* log = MakeFakeWood()) bonusWoodInFlight.push_back(log);
        co_await WaitForSeconds(0.01f);
    }
}
