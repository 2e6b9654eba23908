// The hand of the built-in players that stand for people: one finger that drags the truck (or
// turns its arrow) until what it controls sits where the player wants it, the way a person does it
// without knowing the game's numbers: it watches what moves, feels how far a pixel of drag moves
// it, and lifts and grips again when the finger runs into the screen's edge.
//
// What is controlled is one number the player reads off the screen each frame (the truck's x, the
// arrow's turn); the hand only needs it to grow or shrink steadily as the finger moves.
#pragma once

#include "app/Finger.h"

class PlayerHand {
public:
    // `feelGuess`: how much the control moves for a pixel of drag, before anything is felt (its sign
    // may turn out wrong; it is learnt from the first drags).
    explicit PlayerHand(float feelGuess = 1.0f) : feel_(feelGuess) {}

    Finger& finger() { return finger_; }
    bool held() const { return finger_.held(); }

    // Starts a touch at AT; CONTROL is where the control stands now.
    void Press(Vector2 at, float control, double t);
    void Lift(double t);

    // One frame: moves the finger so that CONTROL heads for GOAL, at most `maxSpeed` pixels a second,
    // holding still within `tolerance` of it. `width`, `height`: the screen.
    void Drive(float control, float goal, float tolerance, double t, double frameTime, float maxSpeed, float width,
               float height);

    float feel() const { return feel_; }
    // Off: the feel stays as first guessed. For a player who sees the control late, so that what
    // it judges of the control already rests on the feel and cannot teach it.
    void LearnFeel(bool on) { learn_ = on; }
    // How far the finger has dragged in all, pixels, rightwards positive (lifts and grips between
    // drags do not count): what a player knows its hand did since it last looked.
    float travel() const { return travel_; }

private:
    void Feel(float control, double t);

    Finger finger_;
    float feel_;
    float lastControl_ = 0, fingerTravel_ = 0, controlTravel_ = 0, travel_ = 0;
    double feelSince_ = 0, liftedAt_ = -1;
    bool learn_ = true;
    bool settled_ = false;
    int heading_ = 0;  // the way the finger last moved: +1 right, -1 left
    double turnedAt_ = -1;
    static constexpr double kTurnGap = 0.3;  // seconds between two turns of the finger, at least
};
