/*
 * Binds the tunable members and callable methods of the tower and its bonus lines to the names
 * used in scene files. Running state such as score and isActive is not bound and starts from the
 * header defaults.
 */
#include "engine/render/MaterialField.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/ui/TextLabel.h"
#include "game/GameRegistration.h"
#include "game/tower/BonusLine.h"
#include "game/tower/FinalTower.h"

// The sky material is a shared material named in the file, so the colours the tower sets show
// wherever that material is drawn (MaterialField.h reads it).
void RegisterTowerComponents(ComponentRegistry& r) {
    // The slots and bonus lines are not fields, because Awake collects them from the children of
    // logsParent and bonusLinesparent.
    r.Add<FinalTower>("FinalTower")
        .Field("logsParent", &FinalTower::logsParent)
        .Field("bottomGround", &FinalTower::bottomGround)
        .Field("fakeWoodCreationPoint", &FinalTower::fakeWoodCreationPoint)
        .Field("confitti", &FinalTower::confitti)
        .Field("bonusLinesparent", &FinalTower::bonusLinesparent)
        .Field("skyBoxMat", &FinalTower::skyBoxMat)
        .Field("startSkyColor", &FinalTower::startSkyColor)
        .Field("EndSkyCOlor", &FinalTower::EndSkyCOlor)
        .Method("SwitchOnCollider", &FinalTower::SwitchOnCollider)
        .Method("AddFakeWood", &FinalTower::AddFakeWood)
        .Method("AddBonusWood", &FinalTower::AddBonusWood);

    // woodBonus is the number of logs spawned one by one, hence the cap; zero or less makes none,
    // as the loop in AddBonusWoodRoutine never runs.
    r.Add<BonusLine>("BonusLine")
        .Field("woodBonus", &BonusLine::woodBonus, kNoLowerBound, kMaxLogs)
        .Field("confitti", &BonusLine::confitti)
        .Field("xText", &BonusLine::xText)
        .Field("leftEagle", &BonusLine::leftEagle)
        .Field("rightEagle", &BonusLine::rightEagle)
        .Method("Activate", &BonusLine::Activate);
}
