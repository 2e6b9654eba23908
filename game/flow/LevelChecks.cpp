#include "game/flow/LevelChecks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/scene_io/Validator.h"
#include "engine/ui/TextLabel.h"
#include "game/building/Item.h"
#include "game/logs/PlayerManager.h"
#include "game/logs/WoodStack.h"
#include "game/track/BreakableWood.h"
#include "game/track/DeadZone.h"
#include "game/track/Multiplier.h"
#include "game/track/Obstacle.h"
#include "game/track/Pusher.h"
#include "game/track/Shuttle.h"
#include "game/track/TrackElement.h"

namespace {

std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

void Collect(GameObject* g, std::vector<GameObject*>& out) {
    out.push_back(g);
    for (Transform* c : g->transform()->children()) Collect(c->gameObject(), out);
}

GameObject* FindTagged(const std::vector<GameObject*>& all, const std::string& tag) {
    for (GameObject* g : all)
        if (g->tag == tag) return g;
    return nullptr;
}

// The length of a log, from the capsule of the log template (the truck's woodTemplate).
float LogLength(const PlayerManager& pm) {
    GameObject* log = pm.woodTemplate.get();
    if (!log) return 1.0f;
    auto* capsule = log->GetComponentInChildren<CapsuleCollider>(true);
    if (!capsule) return 1.0f;
    const Vector3 s = capsule->transform()->lossyScale();
    const float axis = capsule->direction() == 0 ? s.x : capsule->direction() == 1 ? s.y : s.z;
    return capsule->height() * std::abs(axis);
}

// What one phase-one variant can turn the truck's supply into at best: every gate rolled to its
// highest value (base + 2), every log through every gate, up to each gate's cap. Obstacles and
// dead zones only take logs away, so they are left out of a bound.
double BestLogs(double supply, std::vector<Multiplier*> gates) {
    std::sort(gates.begin(), gates.end(), [](Multiplier* a, Multiplier* b) {
        return a->transform()->position().z < b->transform()->position().z;
    });
    double logs = supply;
    for (Multiplier* g : gates) {
        const double best = g->multiplyValue + 2;
        if (best <= 1) continue;
        logs += std::min(logs, static_cast<double>(g->maxMultiplyAmount)) * (best - 1);
        logs = std::min(logs, 1e12);
    }
    return logs;
}

void CheckLevel(const BuiltSceneFile& f) {
    std::vector<GameObject*> all;
    for (GameObject* r : f.roots()) Collect(r, all);
    PlayerManager* pm = nullptr;
    for (GameObject* g : all)
        if ((pm = g->GetComponent<PlayerManager>())) break;
    if (!pm) return;  // not a level
    GameObject* pmObject = pm->gameObject();
    auto at = [&](const GameObject* g, const char* type, const char* field) { return f.PointerOf(g, type, field); };

    // The truck's reach.
    const bool reachOk = pm->minX < pm->maxX;
    if (!reachOk)
        f.Report(at(pmObject, "PlayerManager", "maxX"), "maxX (" + Num(pm->maxX) + ") must be greater than minX (" +
                                                           Num(pm->minX) + "): the truck has nowhere to move");

    // An arrow that can turn: a turn is undone whenever the arrow's quaternion x ends at 0.67 or
    // less, so an arrow resting there never moves and the aiming level cannot be aimed. Truck 2's
    // arrow is left alone: resting below the limit it keeps one shooting line at the item, which
    // a level may choose (the shots still arrive).
    if (Transform* arrow = pm->arrow.get(); arrow && pm->gamePlayControlIsAiming) {
        const Quaternion q = arrow->rotation();
        if (q.x <= 0.67f)
            f.Report(f.PointerOf(arrow->gameObject()),
                     "the arrow '" + arrow->gameObject()->name + "' rests with quaternion x " + Num(q.x) +
                         ", which must exceed 0.67 in an aiming level, or every turn is undone");
    }

    GameObject* phase1 = FindTagged(all, "LevelPhase1");
    GameObject* phase2 = FindTagged(all, "LevelPhase2");
    const float logLength = LogLength(*pm);
    const float lowZ = pm->woodCreationPoint ? pm->woodCreationPoint->position().z : -std::numeric_limits<float>::infinity();
    const float highZ = pm->secondStack ? pm->secondStack->transform()->position().z : std::numeric_limits<float>::infinity();

    double bestLogs = pm->initialNumberOfWoodPieces;
    std::string bestVariant;
    if (phase1) {
        bestLogs = 0;
        for (Transform* variantT : phase1->transform()->children()) {
            GameObject* variant = variantT->gameObject();
            // Every element as its description says (TrackElement): inside the track's bounds,
            // across within the truck's reach and a margin, along between the first truck and the
            // stack the logs are gathered on, and so is every marker of its run; it shows where a
            // log meets it and the value it acts by. An element that acts on logs without one is
            // invisible to the players.
            auto offTrack = [&](Vector3 p) {
                const bool across = !reachOk || (p.x >= pm->minX - kTrackMargin && p.x <= pm->maxX + kTrackMargin);
                return !across || p.z < lowZ || p.z > highZ;
            };
            const std::string bounds = "off the track (x " + Num(pm->minX - kTrackMargin) + " to " +
                                       Num(pm->maxX + kTrackMargin) + ", z " + Num(lowZ) + " to " + Num(highZ) + ")";
            const std::string inVariant = "' in variant '" + variant->name + "'";
            std::vector<const Transform*> runsSeen;
            auto checkRun = [&](GameObject* e, Transform* parent) {
                if (!parent || std::find(runsSeen.begin(), runsSeen.end(), parent) != runsSeen.end()) return;
                runsSeen.push_back(parent);
                for (Transform* marker : parent->children()) {
                    const Vector3 p = marker->position();
                    if (offTrack(p))
                        f.Report(f.PointerOf(marker->gameObject()), "'" + e->name + inVariant + " travels to x " + Num(p.x) +
                                                                        ", z " + Num(p.z) + " (marker '" +
                                                                        marker->gameObject()->name + "'), " + bounds);
                }
            };
            for (TrackElement* te : variant->GetComponentsInChildren<TrackElement>(true)) {
                GameObject* e = te->gameObject();
                const Vector3 p = e->transform()->position();
                if (offTrack(p))
                    f.Report(f.PointerOf(e), "'" + e->name + inVariant + " stands at x " + Num(p.x) + ", z " + Num(p.z) + ", " + bounds);
                if (!te->footprint)
                    f.Report(at(e, "TrackElement", "footprint"),
                             "'" + e->name + inVariant + " has no footprint: nothing says where a log meets it");
                const bool counts = te->effect == TrackEffect::Multiply || te->effect == TrackEffect::Burn ||
                                    te->effect == TrackEffect::Block;
                if (counts && !te->shown)
                    f.Report(at(e, "TrackElement", "shown"), "'" + e->name + inVariant + " (" +
                                                                 TrackElement::EffectName(te->effect) +
                                                                 ") shows no value: nothing says how much it does");
                checkRun(e, te->run.get());
            }
            auto undescribed = [&](Component* c, const char* what) {
                GameObject* e = c->gameObject();
                if (!e->GetComponent<TrackElement>())
                    f.Report(f.PointerOf(e), "'" + e->name + inVariant + " is " + what +
                                                 " without a TrackElement: the players and these checks do not see it");
            };
            for (auto* c : variant->GetComponentsInChildren<Multiplier>(true)) undescribed(c, "a gate");
            for (auto* c : variant->GetComponentsInChildren<Obstacle>(true)) undescribed(c, "a burnable block");
            for (auto* c : variant->GetComponentsInChildren<BreakableWood>(true)) undescribed(c, "a wall");
            for (auto* c : variant->GetComponentsInChildren<Pusher>(true)) undescribed(c, "a pusher");
            for (auto* c : variant->GetComponentsInChildren<DeadZone>(true))
                if (c->gameObject()->CompareTag(DeadZone::kPitTag)) undescribed(c, "a pit");
            // Runs the descriptions do not name: a moving gate's, a travelling pit's or block's.
            // One with nothing to travel between is a design that lost its run.
            for (auto* g : variant->GetComponentsInChildren<Multiplier>(true))
                if (g->type == MultiplierTypes::Moving) checkRun(g->gameObject(), g->wayPointsParent.get());
            for (auto* s : variant->GetComponentsInChildren<Shuttle>(true)) {
                checkRun(s->gameObject(), s->wayPointsParent.get());
                if (!s->wayPointsParent || s->wayPointsParent->childCount() < 2)
                    f.Report(at(s->gameObject(), "Shuttle", "wayPointsParent"),
                             "'" + s->gameObject()->name + inVariant +
                                 " has fewer than two markers to travel between under its wayPointsParent");
            }
            // Gates more than a log's length apart: closer, one log touches both at once.
            std::vector<Multiplier*> gates = variant->GetComponentsInChildren<Multiplier>(true);
            for (size_t i = 0; i < gates.size(); ++i)
                for (size_t j = i + 1; j < gates.size(); ++j) {
                    const float d = (gates[i]->transform()->position() - gates[j]->transform()->position()).magnitude();
                    if (d <= logLength)
                        f.Report(f.PointerOf(gates[j]->gameObject()),
                                 "gates '" + gates[i]->gameObject()->name + "' and '" + gates[j]->gameObject()->name +
                                     "' in variant '" + variant->name + "' stand " + Num(d) +
                                     " apart, not more than a log's length (" + Num(logLength) + ")");
                }
            const double best = BestLogs(pm->initialNumberOfWoodPieces, gates);
            if (best > bestLogs || bestVariant.empty()) {
                bestLogs = best;
                bestVariant = variant->name;
            }
        }
    }

    // A level that cannot be won: even its best variant with every gate at its best cannot bring
    // the smallest item its logs.
    if (phase2) {
        const Item* smallest = nullptr;
        int need = 0;
        for (const Item* item : phase2->GetComponentsInChildren<Item>(true)) {
            if (!item->logsParent) continue;
            const int n = item->logsParent->childCount();
            if (n > 0 && (!smallest || n < need)) {
                smallest = item;
                need = n;
            }
        }
        if (smallest && bestLogs < need)
            f.Report(at(pmObject, "PlayerManager", "initialNumberOfWoodPieces"),
                     std::to_string(pm->initialNumberOfWoodPieces) + " logs cannot be won: at best " + Num(bestLogs) +
                         " logs reach the stack" + (bestVariant.empty() ? "" : " (variant '" + bestVariant + "', every gate at base + 2)") +
                         ", and the smallest item '" + smallest->gameObject()->name + "' needs " + std::to_string(need));
    }
}

}  // namespace

void RegisterLevelChecks() { AddSceneCheck("level", CheckLevel); }
