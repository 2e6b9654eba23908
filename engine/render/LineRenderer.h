// LineRenderer: a polyline through its points, drawn as a flat ribbon that faces the camera.
// Points are in the object's own space unless useWorldSpace is set.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/LiveList.h"

class LineRenderer : public ComponentBase<LineRenderer> {
public:
    std::vector<Vector3> points;
    bool useWorldSpace = false;
    float startWidth = 0.1f;  // world units
    float endWidth = 0.1f;
    Color startColor = Color::white();
    Color endColor = Color::white();

    LineRenderer() = default;
    ~LineRenderer() override;

    int positionCount() const { return static_cast<int>(points.size()); }
    void setPositionCount(int n) { points.resize(n < 0 ? 0 : static_cast<size_t>(n)); }
    // Out-of-range indices are ignored (set) or read as the origin (get).
    void SetPosition(int index, Vector3 p);
    Vector3 GetPosition(int index) const;
    void SetPositions(std::vector<Vector3> ps) { points = std::move(ps); }
    void setWidth(float w) { startWidth = endWidth = w; }
    void setColor(Color c) { startColor = endColor = c; }

    // The points in world space, as drawn.
    std::vector<Vector3> WorldPoints() const;

    void OnEnable() override;
    void OnDisable() override;
    static const std::vector<LineRenderer*>& Live();

    LiveSlot liveSlot;
};
