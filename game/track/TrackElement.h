// TrackElement: the one description of an element of the phase-one track that everything outside
// the element itself reads: the players who look at the track, `validate`, and the content tests.
// The level generator writes it on every element it places. It says what kind of element the
// design called it, what it does to a log that meets it, where a log meets it (its footprint),
// the sign or count it shows, and, for one that travels, the markers of its run. A new kind of
// element carrying it is seen by all of them without teaching them its name.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

class BoxCollider;
class TextLabel;

// What an element does to a log that meets it.
enum class TrackEffect {
    Multiply = 0,  // cuts it into as many logs as its sign shows (a gate)
    Burn = 1,      // sets it alight; burns down after its count (a fire block)
    Block = 2,     // holds it back until its count of logs press at once (a wall)
    Remove = 3,    // takes it out of play (a pit)
    Push = 4,      // throws it up and on (a springboard)
};

class TrackElement : public ComponentBase<TrackElement> {
public:
    std::string kind;                     // as the design names it: "gate", "movingpit", ...
    TrackEffect effect = TrackEffect::Block;
    Ref<BoxCollider> footprint;           // the volume a log meets it in
    Ref<TextLabel> shown;                 // its sign or count, if it shows one
    Ref<Transform> run;                   // the markers it travels between, if it moves

    bool moves() const { return run && run->childCount() > 0; }
    // Half the footprint's world size; a unit box when it has none.
    Vector3 HalfSize() const;
    // Where the footprint's box stands in the world.
    Vector3 Centre() const;

    static const char* EffectName(TrackEffect e);
};
