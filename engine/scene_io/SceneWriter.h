// Writes objects back in the file format of docs/scene-format.md. The round-trip check copies a
// loaded scene through it; tools may save what they built.
//
// References are written as paths inside what is written (or as template names); a reference to
// anything else cannot be named in the file and is written as null. Components of classes the
// registry does not know are left out and listed in `skipped`.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/scene_io/ComponentRegistry.h"

class SceneLibrary;

class SceneWriter : public WriteContext {
public:
    explicit SceneWriter(const ComponentRegistry& registry, const SceneLibrary* templates = nullptr)
        : registry_(registry), templates_(templates) {}

    // One object tree, as a template file holds it.
    Json WriteTemplate(const GameObject* root);
    // Root objects and settings, as a scene file holds them.
    Json WriteScene(const std::vector<GameObject*>& roots, const SceneSettings& settings);
    // Only the field values of one component ({"field": value, ...}), for comparisons.
    Json WriteFields(const Component& component);
    static Json WriteSettings(const SceneSettings& settings);

    std::vector<std::string> skipped;  // "Path: TypeName" of components left out

    // WriteContext
    std::string PathOf(const GameObject* object) override;
    std::string TemplateNameOf(const GameObject* object) override;
    std::string RelativePathOf(const GameObject* object) override;
    const ComponentType* TypeOf(const Component* component) override { return registry_.TypeOf(*component); }
    GameObject* Self() override { return self_; }

private:
    Json WriteObject(const GameObject* g);
    const ComponentRegistry& registry_;
    const SceneLibrary* templates_;
    std::vector<const GameObject*> roots_;
    GameObject* self_ = nullptr;
};
