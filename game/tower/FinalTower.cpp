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
#include "game/building/Item.h"
#include "game/flow/GameManager.h"
#include "game/logs/PlayerManager.h"
#include "game/logs/WoodPiece.h"
#include "game/progress/GameData.h"
#include "game/tower/BonusLine.h"
#include "game/ui/UIManager.h"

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
    if (!log || log->isBuilding || !gm || gm->gameState != GameState::InGame) return;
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
    const float heightStep = gm->levelItem ? gm->levelItem->heightStep : 1.0f;  // the item's default
    if (Transform* ground = bottomGround.get()) {
        Vector3 p = ground->localPosition();
        p.y += heightStep / static_cast<float>(slots);
        ground->setLocalPosition(p);
    }

    tempSkyColor = Color::Lerp(tempSkyColor, EndSkyCOlor, 0.015f * Time::deltaTime());
    PaintSky(skyBoxMat, tempSkyColor);

    const float height = bottomGround ? bottomGround->localPosition().y : 0.0f;
    score = Mathf::RoundToInt((height + 0.2f) * 10.0f);

    // The best score changes in memory here; the save of the win writes it.
    if (GameData* data = GameData::sharedInstance.get()) {
        PlayerData& record = data->playerDataInstance;
        if (score > record.bestScore) {
            UIManager* ui = UIManager::sharedInstance.get();
            if (!updatebestScore) {
                Trace::Emit(GameEvents::kBestScore, {{"score", score}});
                if (ui) ui->PlayHigherThanBestEffect();
            }
            updatebestScore = true;
            record.bestScore = score;
            if (ui) ui->UpdateBestHeight(score);
        }
    }

    if (log->isReal) AddFakeWood();

    if (ringCompleted)
        if (GameObject* burst = confitti.get())
            Instantiate(burst, bottomGround ? bottomGround->position() : transform()->position(),
                        burst->transform()->rotation());

    GameManager::LogCaught({.by = LogCatcher::Tower, .count = score});
}

void FinalTower::AddFakeWood() {
    PlayerManager* pm = PlayerManager::sharedInstance.get();
    GameObject* tmpl = pm ? pm->woodTemplate.get() : nullptr;
    if (!tmpl || !fakeWoodCreationPoint) return;
    // Outside the log parent: a fake log never holds back the end of the phase.
    GameObject* copy = Instantiate(tmpl, fakeWoodCreationPoint->position(), tmpl->transform()->rotation());
    if (WoodPiece* log = copy ? copy->GetComponent<WoodPiece>() : nullptr) log->isReal = false;
}

void FinalTower::AddBonusWood(int amount) { StartCoroutine("AddBonusWoodRoutine", AddBonusWoodRoutine(amount)); }

Routine FinalTower::AddBonusWoodRoutine(int amount) {
    for (int i = 0; i < amount; ++i) {
        AddFakeWood();
        co_await WaitForSeconds(0.01f);
    }
}
