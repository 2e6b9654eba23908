// MeshRenderer: draws a built-in mesh at its object's transform with a material. Switching the
// component off (setEnabled(false)) hides it; an inactive object is not drawn either.
#pragma once

#include <string>

#include "engine/render/Mesh.h"

#include "engine/core/Component.h"
#include "engine/render/LiveList.h"
#include "engine/render/Material.h"
#include "engine/scene_io/AssetCatalogue.h"

class MeshRenderer : public ComponentBase<MeshRenderer> {
public:
    std::string mesh = "Box";  // a built-in mesh name (Mesh.h); an unknown name draws nothing

    MeshRenderer() = default;
    MeshRenderer(const MeshRenderer& other);
    ~MeshRenderer() override;

    // The shared material (the asset itself: changing it changes every renderer that uses it).
    MaterialPtr sharedMaterial() const { return material_; }
    void setSharedMaterial(MaterialPtr m);
    // The same from a material held elsewhere (a game field naming a material asset).
    void setSharedMaterial(Material* m) { setSharedMaterial(m ? m->shared_from_this() : nullptr); }
    void setSharedMaterial(const AssetRef<Material>& m) { setSharedMaterial(m.get()); }
    // This renderer's own material: a copy of the shared one, made on first use, so changes to it
    // show on this renderer alone.
    Material* material();
    void setMaterial(MaterialPtr m) { setSharedMaterial(std::move(m)); }
    void setMaterial(Material* m) { setSharedMaterial(m); }
    void setMaterial(const AssetRef<Material>& m) { setSharedMaterial(m.get()); }

    // As files name them: the shared material's name (an instance reads as its source's name).
    AssetRef<Material> materialAsset() const;
    void setMaterialAsset(AssetRef<Material> m);
    AssetRef<Mesh> meshAsset() const { return AssetRef<Mesh>(mesh); }
    void setMeshAsset(AssetRef<Mesh> m) { mesh = m.name; }

    // The material drawn: the own instance if one was made, else the shared one, else "Default".
    const Material& drawnMaterial() const;

    void OnEnable() override;
    void OnDisable() override;

    static const std::vector<MeshRenderer*>& Live();
    int meshIndex() const;  // cached index into Meshes::BuiltInNames(), -1 for unknown

    LiveSlot liveSlot;

private:
    MaterialPtr material_;
    bool ownInstance_ = false;
    mutable std::string cachedMeshName_;
    mutable int cachedMeshIndex_ = -2;
};
