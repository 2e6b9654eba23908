// What the players that stand for people share: how far truck 1 (or its arrow) can go, and the
// level's touches from the first one to truck 2's, around a phase one that each player steers in
// its own way.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/PlayerHand.h"
#include "engine/core/Math.h"

class Transform;

// Truck 1's way across the track, or its arrow's turn, as a fraction of its reach: -1 at the left
// end, 0 in the middle (the truck's rest between its bounds, the arrow's rest rotation), +1 at the
// right end, where left and right are as the player sees the logs go.
class ControlReach {
public:
    // Reads the level's launcher; false while there is none to read.
    bool Find();
    bool found() const { return found_; }
    bool aiming() const { return aiming_; }

    // Where the control stands now, in its own units (the truck's world x, the arrow's turn in
    // degrees, positive to the right), and the same units at a fraction of the reach.
    float Control() const;
    float ControlAt(float fraction) const;
    float Fraction(float control) const;
    // A tolerance in the control's units that is about a centimetre of the truck's way.
    float Tolerance() const;
    // How much the control moves for one pixel of drag, as a first guess before it is felt.
    float FeelGuess() const;

    // The turn of an arrow at its limit, in degrees to the left and to the right (tests read it).
    float arrowLeft() const { return left_; }
    float arrowRight() const { return right_; }

private:
    bool found_ = false, aiming_ = false;
    Transform* truck_ = nullptr;
    Transform* arrow_ = nullptr;
    float lo_ = 0, hi_ = 0, mid_ = 0;  // steering: the truck's bounds
    Quaternion rest_;                  // aiming: the arrow's rest rotation
    float rightSign_ = 1, left_ = 0, right_ = 0;
    float feel_ = 1;
};

// Which lane truck 1 (or its arrow) is in, from the first touch to truck 1's last shot: how often
// it changed lanes and where it stood at the last shot. The lanes are the thirds of the reach, their
// edges halfway between the middle and a side lane. A lane is entered once the control is a little
// past its edge and has stayed in it a quarter of a second, so a truck resting on an edge counts
// once and a drag from one side to the other, through the middle, counts as one change.
class LaneLog {
public:
    void See(float fraction, double t);
    void LastShot(float fraction) { lastShot_ = fraction; }
    // How often the finger turned back in the seconds it steered.
    void Steered(int turns, int burst, double seconds) {
        turns_ = turns;
        burst_ = burst;
        seconds_ = seconds;
    }
    int changes() const { return changes_; }
    std::string Summary() const;

private:
    int lane_ = 99;  // none yet
    int changes_ = 0;
    int entering_ = 99;  // the lane it is passing into, since `enteredAt_`
    double enteredAt_ = 0;
    float lastShot_ = 99;
    int turns_ = 0, burst_ = 0;
    double seconds_ = 0;
};

// Touches to start the level (0.5 s after it shows), steers phase one as the player likes, touches
// for truck 2 once it is ready, and lets go in phase three or at the level's end.
class StagedPlayer : public Autoplay {
public:
    void OnTrace(const nlohmann::json& event) override;
    void Frame(double t) override;
    std::string Summary() const override { return lanes_.Summary(); }

protected:
    // Phase one, every frame from the first touch to truck 1's last shot; the hand is held or not.
    virtual void SteerFirstPhase(double t, double frameTime) = 0;
    // A new level: forget what was learnt on the last one.
    virtual void NewLevel() {}
    // Every frame from the level's start to truck 1's last shot, before anything else of the
    // frame: the player looks at the screen.
    virtual void Look(double /*t*/) {}

    PlayerHand hand_;
    ControlReach reach_;
    LaneLog lanes_;
    float w_ = 540, h_ = 960;
    double firstTouch_ = -1;
    int remaining_ = -1;  // truck 1's logs still to shoot, as the shots say

private:
    enum class Stage { Idle, Menu, Steer, WaitTruck2, Done };
    Stage stage_ = Stage::Idle;
    double now_ = 0, sceneAt_ = 0, secondAt_ = 0, pressedAt_ = -1;
};
