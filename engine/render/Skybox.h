// Skybox: the sky drawn behind everything by the main camera. Put it on the camera or on any
// object of the scene; the first live one is used. Its material is normally the shared "Sky"
// gradient whose "_Color1" (top) and "_Color2" (horizon) the game drives.
#pragma once

#include "engine/core/Component.h"
#include "engine/render/LiveList.h"
#include "engine/render/Material.h"

class Skybox : public ComponentBase<Skybox> {
public:
    MaterialPtr material;  // null: the shared "Sky" material

    Skybox() = default;
    ~Skybox() override;
    void OnEnable() override;
    void OnDisable() override;
    static Skybox* Main();
    // The sky material in use (this component's, else the shared "Sky").
    MaterialPtr drawnMaterial() const;


    LiveSlot liveSlot;
};
