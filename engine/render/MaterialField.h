// Shared materials as fields of components that scene files set: a field of type MaterialPtr
// reads a material name ("Sky", or one of content/materials/), checked against the asset
// catalogue, and holds the shared material itself, so colours set on it show wherever it is
// drawn. null or "" is no material.
//
// Include this in a registration file, not in headers: it brings in the component registry.
#pragma once

#include "engine/render/Material.h"
#include "engine/scene_io/ComponentRegistry.h"

template <> struct FieldTraits<MaterialPtr> {
    static bool Read(const Json& j, MaterialPtr& out, ReadContext& ctx) {
        if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) return field_detail::ReportBadValue(ctx, "a material name", j), false;
        const std::string& name = j.get_ref<const std::string&>();
        if (!ctx.CheckAsset(Material::kAssetKind, name)) return false;
        out = Materials::Find(name);
        return true;
    }
    static Json Write(const MaterialPtr& m, WriteContext&) { return m ? Json(m->name) : Json(nullptr); }
};
