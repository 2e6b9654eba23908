// Font: a TrueType font baked into one alpha atlas, and the layout of text in it.
//
// The atlas is made on the CPU (stb_truetype), so measuring and laying out text works without a
// window (UI layout in headless runs); the renderer uploads the atlas when it first draws text.
//
// Layout units: a text of size S is laid out as if the font's em height were S; x runs right, y
// runs up from the baseline of the first line, lines go downwards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

struct GlyphQuad {
    Vector2 min, max;      // layout units, y up
    Vector2 uvMin, uvMax;  // atlas coordinates of the min and max corners
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    Vector2 min, max;  // the box every line spans: width of the longest line, all lines' height
};

class Font {
public:
    // The game's font: the first of the system DejaVu fonts that can be read, read once a process
    // (the same for every scene). Null, with a warning once, when none can.
    static std::shared_ptr<Font> Default();
    // Reads a TTF file and bakes printable ASCII and Latin-1. Null when it cannot.
    static std::shared_ptr<Font> Load(const std::string& path, std::string* error = nullptr);

    // Lays out UTF-8 text at `size`; '\n' starts a new line. Characters the atlas lacks show as '?'.
    TextLayout Layout(std::string_view text, float size) const;
    Vector2 Measure(std::string_view text, float size) const;
    float lineHeight(float size) const { return size * lineGap_; }
    float ascent(float size) const { return size * ascent_; }
    float descent(float size) const { return size * descent_; }  // negative: below the baseline

    int atlasWidth() const { return atlasW_; }
    int atlasHeight() const { return atlasH_; }
    const std::vector<uint8_t>& atlas() const { return atlas_; }  // rows from the top, 1 byte a pixel
    const std::string& path() const { return path_; }

private:
    struct Glyph {
        float x0, y0, x1, y1;  // quad offsets from the pen, baked pixels, y down
        float u0, v0, u1, v1;  // atlas uv, v down
        float advance;
    };
    const Glyph* Find(uint32_t codepoint) const;

    std::string path_;
    std::vector<uint8_t> atlas_;
    int atlasW_ = 0, atlasH_ = 0;
    float bakedSize_ = 64;  // pixel height the glyphs were baked at
    float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 1.2f;  // per unit of size
    std::vector<Glyph> glyphs_;  // codepoints 32..255
};

// Decodes one UTF-8 sequence at text[i], advancing i; malformed bytes read as U+FFFD.
uint32_t NextCodepoint(std::string_view text, size_t& i);
