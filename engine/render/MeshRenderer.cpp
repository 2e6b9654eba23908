/*
 * Lists enabled renderers for drawing, and settles the material and built-in mesh each one uses.
 * Enabling and disabling move a renderer in and out of the list that Live() reads. The material
 * starts out shared; the first call to material() swaps in a private copy, and setting a shared
 * one drops that copy again.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/Mesh.h"
#include "engine/render/RenderLists.h"

namespace {
LiveList<MeshRenderer>& List() { return RenderLists::Get().meshes; }
}  // namespace

MeshRenderer::MeshRenderer(const MeshRenderer& o)
    : ComponentBase<MeshRenderer>(o), mesh(o.mesh), material_(o.material_), ownInstance_(o.ownInstance_) {
    // A copied renderer with its own instance gets its own copy of it too, as a copied object
    // in the editor would.
    if (ownInstance_ && material_) material_ = std::make_shared<Material>(*material_);
}

MeshRenderer::~MeshRenderer() {
    if (liveSlot.index >= 0) List().Remove(liveSlot, &MeshRenderer::liveSlot);  // a listed one goes before the lists do
}

void MeshRenderer::setSharedMaterial(MaterialPtr m) {
    material_ = std::move(m);
    // Without this reset, the next material() call would hand out the shared asset itself for
    // editing.
    ownInstance_ = false;
}

Material* MeshRenderer::material() {
    if (!ownInstance_) {
        auto copy = std::make_shared<Material>(material_ ? *material_ : *Materials::Find("Default"));
        copy->name += " (Instance)";
        material_ = std::move(copy);
        ownInstance_ = true;
    }
    return material_.get();
}

AssetRef<Material> MeshRenderer::materialAsset() const {
    if (!material_) return {};
    std::string n = material_->name;
    const std::string suffix = " (Instance)";
    // Only an own instance loses the suffix, so "Bark (Instance)" reads as "Bark".
    if (ownInstance_ && n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
        n.resize(n.size() - suffix.size());
    return AssetRef<Material>(n);
}

void MeshRenderer::setMaterialAsset(AssetRef<Material> m) { setSharedMaterial(m.name.empty() ? nullptr : Materials::Find(m.name)); }

const Material& MeshRenderer::drawnMaterial() const {
    if (material_) return *material_;
    return *Materials::Find("Default");  // built in, so always in the library
}

void MeshRenderer::OnEnable() { List().Add(this, liveSlot); }
void MeshRenderer::OnDisable() { List().Remove(liveSlot, &MeshRenderer::liveSlot); }

const std::vector<MeshRenderer*>& MeshRenderer::Live() { return List().items(); }

int MeshRenderer::meshIndex() const {
    // -2 means not looked up yet; -1 is a cached miss, searched again only once the public mesh
    // name changes.
    if (cachedMeshIndex_ == -2 || cachedMeshName_ != mesh) {
        cachedMeshName_ = mesh;
        cachedMeshIndex_ = Meshes::IndexOf(mesh);
    }
    return cachedMeshIndex_;
}
