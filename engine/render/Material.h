// Material: how a surface is drawn. Materials are shared assets known by name (a scene's renderers
// and a game field such as the sky material all hold the same one, so a colour set on it shows
// everywhere it is used); a renderer's own instance is a copy made on first request.
//
// Colours are named properties. "_Color" is the main colour (also `color`); the sky's gradient
// reads "_Color1" (top) and "_Color2" (horizon); logs read "_CutColor" for their cut faces.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

enum class MaterialShader {
    Lit,       // directional light, ambient and soft shading
    Unlit,     // the colour as it is (effects, lines, texts)
    Gradient,  // a sky: "_Color1" above, "_Color2" at the horizon and below
};

enum class RenderMode {
    Opaque,
    Transparent,  // blended by the colour's alpha, drawn after every opaque surface
};

class Material : public std::enable_shared_from_this<Material> {
public:
    static constexpr const char* kAssetKind = "material";

    std::string name;
    MaterialShader shader = MaterialShader::Lit;
    RenderMode renderMode = RenderMode::Opaque;

    Material() = default;
    explicit Material(std::string n, Color c = Color::white()) : name(std::move(n)), color_(c) {}
    // A copy is a new material (its own instance), not a second owner of this one.
    Material(const Material& o)
        : std::enable_shared_from_this<Material>(), name(o.name), shader(o.shader), renderMode(o.renderMode),
          color_(o.color_), colors_(o.colors_) {}
    Material& operator=(const Material&) = delete;

    Color color() const { return color_; }
    void setColor(Color c) { color_ = c; }

    // Named colours; "_Color" is the main colour. A property never set reads as white.
    void SetColor(std::string_view property, Color c);
    Color GetColor(std::string_view property) const;
    bool HasProperty(std::string_view property) const;
    using NamedColors = std::map<std::string, Color, std::less<>>;
    const NamedColors& colors() const { return colors_; }

    bool transparent() const { return renderMode == RenderMode::Transparent; }

private:
    Color color_ = Color::white();
    NamedColors colors_;  // every named colour but "_Color"
};

using MaterialPtr = std::shared_ptr<Material>;

// The shared materials by name. The engine's own ("Default", "White", "Sky", "Transparent",
// "Log", "Unlit") are always there; content adds its own as files content/materials/NAME.json,
// read on first use:
//   {"color": [1, 0.8, 0.2], "shader": "Lit", "renderMode": "Opaque", "colors": {"_CutColor": "#ECC48A"}}
// (every key optional; shaders Lit, Unlit, Gradient; render modes Opaque, Transparent).
// The shared materials of a run by name, and the content files among them that could not be read
// (warned about once). The render lists hold the one a run uses, headless runs too; the engine's
// reset empties it, and the built-in materials come back, in their own colours, on the next use.
struct MaterialLibrary {
    std::map<std::string, MaterialPtr, std::less<>> byName;
    std::set<std::string, std::less<>> broken;
    bool builtIns = false;
};

class Materials {
public:
    // The shared material of that name (reading its content file the first time), or null.
    static MaterialPtr Find(std::string_view name);
    // True when Find would give a material, without reading any file.
    static bool Exists(std::string_view name);
    // Reads a material file; null with "PATH: /pointer: what is wrong" when it cannot.
    static MaterialPtr LoadFile(const std::string& path, const std::string& name, std::string* error = nullptr);
    // Adds or replaces the shared material of the material's name.
    static void Register(MaterialPtr material);
    static std::vector<std::string> Names();
    // Forgets the materials scenes added and restores the built-in ones to their colours.
    static void Reset();
};
