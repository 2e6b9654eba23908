/*
 * Turns a TrueType file into a glyph atlas with one byte a pixel, plus a box and an advance for
 * each glyph, and places UTF-8 text with them. Loading does all the file work; layout and
 * measuring afterwards only read the finished data. Layout decodes one codepoint at a time, looks
 * up its glyph, scales the baked box to the wanted size and moves a pen along. Baking and vertical
 * metrics are both relative to the em, so a single factor, size over baked size, fits them
 * together.
 */
#include "engine/render/Font.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include "engine/core/Log.h"

namespace {
constexpr uint32_t kFirst = 32, kLast = 255;
}  // namespace

// Needs i < s.size(). The lead byte's high bits give the number of continuation bytes, and the
// mask keeps its payload: C3 A9 has one, so 3 << 6 | 0x29 gives 0xE9. When a continuation byte is
// missing, i stays on the byte that broke the sequence, so the next call reads that byte afresh
// and a newline there is not lost.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i++]);
    if (c < 0x80) return c;
    int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = c & (0x3Fu >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) >> 6) != 2) return 0xFFFD;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3Fu);
    }
    return cp;
}

std::shared_ptr<Font> Font::Default() {
    static std::mutex m;
    static std::shared_ptr<Font> font;
    static bool tried = false;
    std::lock_guard<std::mutex> lock(m);
    // `tried` is separate from `font` so that a failed search is remembered too: later calls
    // return null without probing the files or warning again.
    if (tried) return font;
    tried = true;
    for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
        std::ifstream probe(path, std::ios::binary);
        if (!probe) continue;
        std::string error;
        font = Load(path, &error);
        if (font) return font;
        Debug::LogWarning(error);
    }
    Debug::LogWarning("no font could be read (install fonts-dejavu-core): texts are not drawn");
    return font;
}

std::shared_ptr<Font> Font::Load(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::shared_ptr<Font> {
        if (error) *error = path + ": " + why;
        return nullptr;
    };
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot be opened");
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo info;
    if (ttf.size() < 12 || stbtt_GetFontOffsetForIndex(ttf.data(), 0) < 0 ||
        !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
        return fail("is not a TrueType font");

    auto font = std::make_shared<Font>();
    font->path_ = path;
    const int count = static_cast<int>(kLast - kFirst + 1);
    std::vector<stbtt_packedchar> packed(static_cast<size_t>(count));
    // Tries 512, 1024, 2048 and 4096 pixels a side until all glyphs fit. Each try clears the
    // atlas, so nothing from a failed packing remains.
    for (int side = 512; side <= 4096; side *= 2) {
        font->atlasW_ = font->atlasH_ = side;
        font->atlas_.assign(static_cast<size_t>(side) * static_cast<size_t>(side), 0);
        stbtt_pack_context pc;
        if (!stbtt_PackBegin(&pc, font->atlas_.data(), side, side, 0, 2, nullptr)) return fail("atlas could not be made");
        // STBTT_POINT_SIZE makes the baked size mean the em height rather than ascent to descent,
        // matching the em scale used for the metrics below.
        int ok = stbtt_PackFontRange(&pc, ttf.data(), 0, STBTT_POINT_SIZE(font->bakedSize_), static_cast<int>(kFirst), count,
                                     packed.data());
        stbtt_PackEnd(&pc);
        if (ok) break;
        if (side == 4096) return fail("glyphs do not fit the atlas");
    }

    float em = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    font->ascent_ = static_cast<float>(asc) * em;
    font->descent_ = static_cast<float>(desc) * em;
    // `desc` is negative below the baseline, so subtracting it adds its depth: 1536, -512 and a
    // gap of 0 at 2048 units per em give 1.0.
    font->lineGap_ = static_cast<float>(asc - desc + gap) * em;

    const float iw = 1.0f / static_cast<float>(font->atlasW_), ih = 1.0f / static_cast<float>(font->atlasH_);
    for (const stbtt_packedchar& p : packed)
        font->glyphs_.push_back({p.xoff, p.yoff, p.xoff2, p.yoff2, p.x0 * iw, p.y0 * ih, p.x1 * iw, p.y1 * ih, p.xadvance});
    return font;
}

// Glyphs are stored in codepoint order from 32, so 'A' (65) is at index 33. Control characters
// other than newline also come out as '?'.
const Font::Glyph* Font::Find(uint32_t cp) const {
    if (cp < kFirst || cp > kLast || glyphs_.empty()) return cp == '\n' ? nullptr : &glyphs_['?' - kFirst];
    return &glyphs_[cp - kFirst];
}

TextLayout Font::Layout(std::string_view text, float size) const {
    TextLayout out;
    const float k = size / bakedSize_;
    float penX = 0, penY = 0, widest = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodepoint(text, i);
        if (cp == '\n') {
            widest = std::max(widest, penX);
            penX = 0;
            penY -= lineHeight(size);
            continue;
        }
        const Glyph* g = Find(cp);
        if (!g) continue;
        // A glyph without ink, such as a space, gets no quad but still moves the pen.
        if (g->x1 > g->x0) {
            GlyphQuad q;
            // Baked offsets run downwards, so y1, the lower edge, gives the minimum. At size 32
            // the factor is 0.5, and y0 = -48, y1 = 0 span 0 to 24 above the baseline.
            q.min = {penX + g->x0 * k, penY - g->y1 * k};
            q.max = {penX + g->x1 * k, penY - g->y0 * k};
            // The atlas is uploaded top row first, so a glyph's top edge has the smaller v.
            q.uvMin = {g->u0, g->v1};
            q.uvMax = {g->u1, g->v0};
            out.quads.push_back(q);
        }
        penX += g->advance * k;
    }
    widest = std::max(widest, penX);
    // The box comes from pen and font metrics, not ink: empty text has zero width but a full
    // line's height, and a trailing newline adds a line.
    out.min = {0, penY + descent(size)};
    out.max = {widest, ascent(size)};
    return out;
}

Vector2 Font::Measure(std::string_view text, float size) const {
    TextLayout l = Layout(text, size);
    return l.max - l.min;
}
