/*
 * Describes GameManager to the component registry by pairing text names with member pointers, so
 * its fields, enum values and methods can be reached by name; the compiler does not check these
 * strings, so renaming a member leaves its text name unchanged.
 */
#include "engine/render/Transposer.h"
#include "engine/render/VirtualCamera.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "game/GameRegistration.h"
#include "game/building/Item.h"
#include "game/flow/GameManager.h"
#include "game/tower/FinalTower.h"

// The layout roots, the layout index and the endCam references are left out because Start fills
// them in. A registered targetEndZCam holds only until Start finds a transposer on camPhase3 and
// overwrites it with that body's followOffset.z.
void RegisterFlowComponents(ComponentRegistry& r) {
    r.Add<GameManager>("GameManager")
        .Field("checkTimeInterval", &GameManager::checkTimeInterval)
        .Field("checkTimeStuckWood", &GameManager::checkTimeStuckWood)
        .Enum("gameState", &GameManager::gameState,
              {{"MainMenu", GameState::MainMenu}, {"InGame", GameState::InGame}, {"Lose", GameState::Lose},
               {"Win", GameState::Win}})
        .Enum("phase", &GameManager::phase,
              {{"First", GamePhase::First}, {"Second", GamePhase::Second}, {"Third", GamePhase::Third}})
        .Field("stuckTimer", &GameManager::stuckTimer)
        .Field("levelItem", &GameManager::levelItem)
        .Field("finalTower", &GameManager::finalTower)
        .Field("camPhase1", &GameManager::camPhase1)
        .Field("camPhase2", &GameManager::camPhase2)
        .Field("camPhase3", &GameManager::camPhase3)
        .Field("targetEndZCam", &GameManager::targetEndZCam)
        .Method("Startgame", &GameManager::Startgame)
        .Method("Win", &GameManager::Win)
        .Method("Lose", &GameManager::Lose)
        .Method("DelayedWin", &GameManager::DelayedWin)
        .Method("FarCam3", &GameManager::FarCam3);
}
