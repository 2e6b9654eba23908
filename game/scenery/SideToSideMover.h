// SideToSideMover: what clouds and swinging props share. Each copy picks its own speed and swing
// width once, before its first frame, so a row of copies of one prop never moves in step; then it
// drifts along world x and turns back once it has passed either end of its swing.
#pragma once

#include "engine/core/Component.h"

class SideToSideMover : public Component {
public:
    float speed = 5.0f;         // upper bound of the random speed; then world units per second
    float range = 8.0f;         // upper bound of the random half-width; then the half-width
    float centerPointX = 0.0f;  // local x at set-up: the middle of the swing
    bool dirRight = true;       // heading towards +x

    void Start() override;
    void Update() override;

protected:
    SideToSideMover() = default;
    SideToSideMover(const SideToSideMover&) = default;
    // The narrowest swing a copy may pick.
    virtual float lowestRange() const = 0;
};
