// What scene and template files may say about the renderer's components, and the render assets
// files may name (meshes, materials).
#include <filesystem>

#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/EffectsRegistration.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialField.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Skybox.h"
#include "engine/scene_io/ComponentRegistry.h"
#include "engine/scene_io/AssetChecks.h"

namespace {
void RegisterRenderAssets(AssetCatalogue& catalogue) {
    std::map<std::string, std::shared_ptr<Mesh>> meshes;
    for (const std::string& name : Meshes::BuiltInNames())
        // The catalogue shares the built-in meshes; they live as long as the program.
        meshes[name] = std::shared_ptr<Mesh>(std::shared_ptr<Mesh>{}, const_cast<Mesh*>(Meshes::Find(name)));
    catalogue.AddNamedKind<Mesh>("mesh", std::move(meshes));
    // Materials come from the renderer's library, so a material named in a file, one a game
    // field names and the one a renderer draws are the same object.
    catalogue.AddKind<Material>(
        "material", [](const std::string& name) { return Materials::Exists(name); },
        [](const std::string& name) { return Materials::Find(name); });
    AddAssetFileCheck("material", "materials", ".json", [](const std::string& path) {
        std::string error;
        Materials::LoadFile(path, std::filesystem::path(path).stem().string(), &error);
        return error;
    });
}
}  // namespace

void RegisterRenderComponents(ComponentRegistry& r) {
    r.Add<MeshRenderer>("MeshRenderer")
        .Property("mesh", &MeshRenderer::meshAsset, &MeshRenderer::setMeshAsset)
        .Property("material", &MeshRenderer::materialAsset, &MeshRenderer::setMaterialAsset)
        .Property("enabled", &Component::enabled, &Component::setEnabled);
    r.Add<LineRenderer>("LineRenderer")
        .Field("points", &LineRenderer::points)
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("startWidth", &LineRenderer::startWidth)
        .Field("endWidth", &LineRenderer::endWidth)
        .Field("startColor", &LineRenderer::startColor)
        .Field("endColor", &LineRenderer::endColor)
        .Property("enabled", &Component::enabled, &Component::setEnabled);
    r.Add<BlobShadow>("BlobShadow")
        .Field("size", &BlobShadow::size)
        .Field("drop", &BlobShadow::drop)
        .Field("strength", &BlobShadow::strength)
        .Property("enabled", &Component::enabled, &Component::setEnabled);
    r.Add<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Enum("clearFlags", &Camera::clearFlags,
              {{"Skybox", CameraClearFlags::Skybox}, {"SolidColor", CameraClearFlags::SolidColor}})
        .Field("backgroundColor", &Camera::backgroundColor);
    r.Add<Light>("Light")
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("ambientSky", &Light::ambientSky)
        .Field("ambientGround", &Light::ambientGround);
    r.Add<Skybox>("Skybox").Field("material", &Skybox::material);
    RegisterEffectsComponents(r);
    RegisterRenderAssets(AssetCatalogue::Default());
}
