// Pictures: reading the files, the shapes' distance functions, and turning a picture into runs of
// pixels for a size on screen.
//
//   Reading       FromJson, LoadFile, the asset kind
//   Shapes        signed distances and bounds
//   Rasterizing   fit mappings, coverage runs, the size cache
#include "engine/core/Quote.h"
#include "engine/platform/AtomicFile.h"
#include "engine/scene_io/JsonLimits.h"
#include "engine/ui/Picture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/scene_io/AssetCatalogue.h"

// ---------------------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------------------

namespace {
using Json = nlohmann::json;

// Checks JSON values and converts them into picture fields. Each method returns true on success,
// or records an error and returns false, so callers can stop at once. An output may be partly
// written on failure; FromJson then drops the whole picture.
struct Reader {
    std::string pointer;
    std::string error;

    // Keeps only the first error and always returns false, so a check can end with `return
    // Fail(...)`. An empty location is shown as "/", the document's root.
    bool Fail(const std::string& at, const std::string& what) {
        if (error.empty()) error = (at.empty() ? "/" : at) + ": " + what;
        return false;
    }
    bool Number(const Json& j, const std::string& at, float& out) {
        if (!j.is_number()) return Fail(at, "expected a number, got " + j.dump());
        out = j.get<float>();
        return true;
    }
    bool Point(const Json& j, const std::string& at, Vector2& out) {
        // The size test must come before the element tests, since indexing past the end of a const
        // JSON array is undefined.
        if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number())
            return Fail(at, "expected [x, y], got " + j.dump());
        out = {j[0].get<float>(), j[1].get<float>()};
        return true;
    }
    // `out` must have room for n floats; `form` only words the error message.
    bool Floats(const Json& j, const std::string& at, size_t n, const char* form, float* out) {
        if (!j.is_array() || j.size() != n) return Fail(at, std::string("expected ") + form + ", got " + j.dump());
        for (size_t i = 0; i < n; ++i)
            if (!Number(j[i], at + "/" + std::to_string(i), out[i])) return false;
        return true;
    }
    bool ColorValue(const Json& j, const std::string& at, Color& out) {
        if (j.is_string()) {
            const std::string s = j.get<std::string>();
            // The search starts at 1 to skip the '#'. With nothing but hex digits left, std::stoi
            // below cannot throw. "#FFC83D" gives 255, 200, 61 and, having no alpha digits, alpha
            // 255.
            const bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                             s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
            if (!hex) return Fail(at, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got " + j.dump());
            auto byte = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16); };
            out = Color::FromBytes(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 255);
            return true;
        }
        if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
            // A three-number colour keeps the alpha of 1 set here. The numbers are taken as
            // written, without clamping.
            float f[4] = {0, 0, 0, 1};
            for (size_t i = 0; i < j.size(); ++i)
                if (!Number(j[i], at + "/" + std::to_string(i), f[i])) return false;
            out = {f[0], f[1], f[2], f[3]};
            return true;
        }
        return Fail(at, "expected a colour [r, g, b], [r, g, b, a] or \"#RRGGBB\", got " + j.dump());
    }

    bool Shape(const Json& j, const std::string& at, PictureShape& s) {
        if (!j.is_object()) return Fail(at, "expected a shape object, got " + j.dump());
        static const char* kinds[] = {"rect", "circle", "ring", "polygon", "line"};
        int found = 0;
        // Each kind present adds 1, so a shape with both "rect" and "circle" counts 2 and is
        // refused, as is one with neither. The loop below therefore sets `kind` exactly once.
        for (const char* k : kinds) found += j.contains(k);
        if (found != 1) return Fail(at, "a shape names exactly one of rect, circle, ring, polygon, line");
        for (auto& [key, value] : j.items()) {
            const std::string here = at + "/" + key;
            float f[4];
            if (key == "rect") {
                if (!Floats(value, here, 4, "[x0, y0, x1, y1]", f)) return false;
                s.kind = PictureShape::Kind::Rect;
                // Opposite corners may be given in either order: [80, 60, 20, 40] becomes a = (20,
                // 40), b = (80, 60). Distance and Bounds rely on a being the minimum.
                s.a = {std::min(f[0], f[2]), std::min(f[1], f[3])};
                s.b = {std::max(f[0], f[2]), std::max(f[1], f[3])};
            } else if (key == "circle" || key == "ring") {
                if (!Floats(value, here, 3, "[x, y, radius]", f)) return false;
                s.kind = key == "circle" ? PictureShape::Kind::Circle : PictureShape::Kind::Ring;
                s.a = {f[0], f[1]};
                s.radius = f[2];
            } else if (key == "polygon") {
                // PolygonDistance and Bounds read the first point without checking, so an empty
                // list must not get past here.
                if (!value.is_array() || value.size() < 3) return Fail(here, "expected at least three [x, y] points");
                s.kind = PictureShape::Kind::Polygon;
                s.points.resize(value.size());
                for (size_t i = 0; i < value.size(); ++i)
                    if (!Point(value[i], here + "/" + std::to_string(i), s.points[i])) return false;
            } else if (key == "line") {
                if (!value.is_array() || value.size() != 2) return Fail(here, "expected [[x0, y0], [x1, y1]]");
                s.kind = PictureShape::Kind::Line;
                if (!Point(value[0], here + "/0", s.a) || !Point(value[1], here + "/1", s.b)) return false;
            } else if (key == "radius") {
                if (!Number(value, here, s.radius)) return false;
            } else if (key == "width") {
                if (!Number(value, here, s.width)) return false;
            } else if (key == "from") {
                if (!Number(value, here, s.from)) return false;
            } else if (key == "to") {
                if (!Number(value, here, s.to)) return false;
            } else if (key == "stroke") {
                if (!Number(value, here, s.stroke)) return false;
            } else if (key == "color") {
                if (!ColorValue(value, here, s.color)) return false;
            } else {
                // Unknown keys fail the load, so a misspelt key is reported instead of leaving a
                // default in place.
                return Fail(here, "a shape has no key '" + key + "'");
            }
        }
        // Tested after the loop because the width key may be read before or after the kind. The
        // default width is 0, so a missing width is caught too.
        if ((s.kind == PictureShape::Kind::Ring || s.kind == PictureShape::Kind::Line) && s.width <= 0)
            return Fail(at, "a ring or a line needs a width above 0");
        return true;
    }
};
}  // namespace

// Keys that are absent keep the defaults from the class, so an empty object is a valid picture
// that draws nothing. The first bad value discards everything read so far. `error` may be null.
std::shared_ptr<Picture> Picture::FromJson(const Json& doc, std::string name, std::string* error) {
    Reader r;
    auto fail = [&]() -> std::shared_ptr<Picture> {
        if (error) *error = r.error;
        return nullptr;
    };
    // The comma runs Fail first, so its message is already in the reader when fail() copies it out
    // and returns null. The same pattern is used below.
    if (!doc.is_object()) return r.Fail("", "a picture is an object with \"shapes\""), fail();
    auto pic = std::make_shared<Picture>();
    pic->name = std::move(name);
    for (auto& [key, value] : doc.items()) {
        const std::string here = "/" + key;
        if (key == "size") {
            if (!r.Point(value, here, pic->size)) return fail();
            // Rasterize divides by both sizes, so zero must be stopped here.
            if (pic->size.x <= 0 || pic->size.y <= 0) return r.Fail(here, "the size must be above 0"), fail();
        } else if (key == "fit") {
            // A value that is not a string becomes empty text, matches no fit name and ends in the
            // same error.
            const std::string f = value.is_string() ? value.get<std::string>() : "";
            if (f == "Contain") pic->fit = PictureFit::Contain;
            else if (f == "Stretch") pic->fit = PictureFit::Stretch;
            else if (f == "Slice") pic->fit = PictureFit::Slice;
            else return r.Fail(here, "expected one of Contain, Stretch, Slice, got " + value.dump()), fail();
        } else if (key == "shapes") {
            if (!value.is_array()) return r.Fail(here, "expected a list of shapes"), fail();
            pic->shapes.resize(value.size());
            for (size_t i = 0; i < value.size(); ++i)
                if (!r.Shape(value[i], here + "/" + std::to_string(i), pic->shapes[i])) return fail();
        } else {
            return r.Fail(here, "a picture has no key '" + key + "'"), fail();
        }
    }
    return pic;
}

std::shared_ptr<Picture> Picture::LoadFile(const std::string& path, std::string name, std::string* error) {
    // A regular file of bounded size, read without blocking on anything else under its name.
    FileRead read = ReadWholeFile(path, kMaxContentFileBytes);
    if (!read) {
        if (error) *error = EscapeControl(read.error);
        return nullptr;
    }
    const std::string_view text(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size());
    // Nesting is checked on the raw text, before the parser builds anything from it.
    if (std::string deep = JsonNestingProblem(text); !deep.empty()) {
        if (error) *error = path + ": /: not valid JSON: " + deep;
        return nullptr;
    }
    // The last two arguments turn exceptions off, so bad text gives a discarded value, and let the
    // file contain comments.
    Json doc = Json::parse(text, nullptr, false, true);
    if (doc.is_discarded()) {
        if (error) *error = path + ": /: not valid JSON";
        return nullptr;
    }
    std::string why;
    auto pic = FromJson(doc, std::move(name), &why);
    // Puts the file in front of the location within it, as in "content/pictures/coin.json:
    // /shapes/0/radius: expected a number, got true".
    if (!pic && error) *error = path + ": " + why;
    return pic;
}

void RegisterPictureAssets() {
    AssetCatalogue::Default().AddFileKind<Picture>("picture", "pictures", {".json"}, [](const std::string& path) {
        // Without a slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path is
        // kept.
        std::string name = path.substr(path.find_last_of('/') + 1);
        // Cuts exactly five characters, which holds only while ".json" is the one extension
        // registered above.
        name = name.substr(0, name.size() - 5);  // ".json"
        std::string error;
        auto pic = Picture::LoadFile(path, name, &error);
        if (!pic) Debug::LogWarning(error);
        return pic;
    });
}

// ---------------------------------------------------------------------------------------------
// Shapes
// ---------------------------------------------------------------------------------------------

namespace {
float Length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }

// Projects p onto the segment and clamps to its ends. From (0, 0) to (10, 0), the point (5, 3) has
// t = 0.5 and distance 3, while (13, 4) clamps to t = 1 and distance 5. A segment of zero length
// measures from a, so such a line draws as a dot.
float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
    const Vector2 ab = b - a, ap = p - a;
    const float len2 = Dot(ab, ab);
    const float t = len2 > 0 ? Mathf::Clamp01(Dot(ap, ab) / len2) : 0.0f;
    return Length(ap - ab * t);
}

// Finds the nearest edge by squared distance, taking one root at the end, and flips the sign at
// each edge crossed. The loop starts with the closing edge, from the last point to the first, so
// points need not repeat the first one.
float PolygonDistance(Vector2 p, const std::vector<Vector2>& v) {
    float d2 = Dot(p - v[0], p - v[0]);
    float sign = 1.0f;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        const Vector2 e = v[j] - v[i], w = p - v[i];
        // The floor avoids 0/0 when two neighbouring points coincide; t is then 0 and the distance
        // is to that point.
        const float t = Mathf::Clamp01(Dot(w, e) / std::max(Dot(e, e), 1e-12f));
        const Vector2 b = w - e * t;
        d2 = std::min(d2, Dot(b, b));
        // Crossings of a ray towards +x decide inside or out, whatever the winding.
        const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
        // An edge counts from its lower end up to, but not including, its upper end. A vertex
        // shared by two edges is thus not counted twice on the way up, and horizontal edges never
        // count. An area wound over twice flips back to outside.
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
    }
    return sign * std::sqrt(d2);
}
}  // namespace

float PictureShape::Distance(Vector2 p) const {
    float d = 0;
    switch (kind) {
        case Kind::Rect: {
            const Vector2 c = (a + b) * 0.5f, half = (b - a) * 0.5f;
            // A radius larger than half the shorter side is cut to that half, which gives fully
            // rounded ends.
            const float r = Mathf::Clamp(radius, 0.0f, std::min(half.x, half.y));
            const Vector2 q{std::fabs(p.x - c.x) - half.x + r, std::fabs(p.y - c.y) - half.y + r};
            // The first term measures outside the rectangle shrunk by r, the second inside it. For
            // [20, 40, 80, 60] with radius 8, the point (80, 50) has q = (8, -2) and distance 8 -
            // 8 = 0, on the edge. The corner (80, 60) has q = (8, 8) and distance about 3.3, so it
            // is left out.
            d = Length({std::max(q.x, 0.0f), std::max(q.y, 0.0f)}) + std::min(std::max(q.x, q.y), 0.0f) - r;
            break;
        }
        case Kind::Circle: d = Length(p - a) - radius; break;
        case Kind::Ring: {
            const ArcEnds& e = Arc();
            const Vector2 rel = p - a;
            bool inArc = e.full;
            if (!inArc) {
                // Anticlockwise from one end to the other: on the inner side of both end rays
                // for an arc up to half a turn, outside the gap between them for a wider one.
                const float afterFrom = e.fromDir.x * rel.y - e.fromDir.y * rel.x;
                const float beforeTo = rel.x * e.toDir.y - rel.y * e.toDir.x;
                // For an arc from 45 to 315, a point at 0 degrees makes both products negative and
                // lies in the gap; at 180 both are positive and it is on the arc.
                inArc = e.wide ? !(afterFrom < 0 && beforeTo < 0) : (afterFrom >= 0 && beforeTo >= 0);
            }
            if (inArc) return std::fabs(Length(rel) - radius) - width * 0.5f;
            // Round ends where the arc stops.
            return std::min(Length(rel - e.fromDir * radius), Length(rel - e.toDir * radius)) - width * 0.5f;
        }
        case Kind::Polygon: d = PolygonDistance(p, points); break;
        // Line returns directly, as Ring does, so the outline step below applies to the other
        // kinds only.
        case Kind::Line: return SegmentDistance(p, a, b) - width * 0.5f;
    }
    // An outline: the band just inside the edge.
    if (stroke > 0) d = std::max(d, -d - stroke);
    // With stroke 6, a point 2 deep gives max(-2, -4) = -2 and stays inside; one 10 deep gives
    // max(-10, 4) = 4 and falls in the hollow.
    return d;
}

// Computed on first use and then kept, so changes to `from` or `to` after the first distance query
// have no effect.
const PictureShape::ArcEnds& PictureShape::Arc() const {
    if (arc_.ready) return arc_;
    float span = to - from;
    // An arc may pass through 0 degrees: from 300 to 60 is -240, which becomes a span of 120.
    if (span < 0) span += 360.0f;
    arc_.full = span >= 360.0f;
    arc_.wide = span > 180.0f;
    arc_.fromDir = {std::cos(from * Mathf::Deg2Rad), std::sin(from * Mathf::Deg2Rad)};
    arc_.toDir = {std::cos(to * Mathf::Deg2Rad), std::sin(to * Mathf::Deg2Rad)};
    arc_.ready = true;
    return arc_;
}

// The box may be larger than the shape but must not be smaller, since Rasterize looks only inside
// it. A ring therefore uses its full circle whatever its arc, and a stroke needs no change because
// it only removes the inside.
void PictureShape::Bounds(Vector2& min, Vector2& max) const {
    switch (kind) {
        case Kind::Rect: min = a; max = b; return;
        case Kind::Circle: min = {a.x - radius, a.y - radius}; max = {a.x + radius, a.y + radius}; return;
        case Kind::Ring: {
            const float r = radius + width * 0.5f;
            min = {a.x - r, a.y - r};
            max = {a.x + r, a.y + r};
            return;
        }
        case Kind::Polygon:
            min = max = points.front();
            for (Vector2 q : points) {
                min = {std::min(min.x, q.x), std::min(min.y, q.y)};
                max = {std::max(max.x, q.x), std::max(max.y, q.y)};
            }
            return;
        case Kind::Line: {
            const float h = width * 0.5f;
            min = {std::min(a.x, b.x) - h, std::min(a.y, b.y) - h};
            max = {std::max(a.x, b.x) + h, std::max(a.y, b.y) + h};
            return;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Rasterizing
// ---------------------------------------------------------------------------------------------

namespace {
constexpr int kLevels = 32;  // coverage steps; finer would only split runs the eye cannot tell apart
constexpr int kMaxSide = 4096;
constexpr size_t kMaxCachedSizes = 24;

// Pixel (centre) to picture units along one axis, and back, for each fit.
struct AxisMap {
    PictureFit fit;
    float design;  // the picture's size on this axis
    float pixels;  // the drawn size on this axis
    float scale;   // pixels per picture unit
    float offset;  // Contain: the margin before the picture

    // With Slice, design 100, 300 pixels and scale 1, pixel 30.5 maps to 30.5 and 280.5 to 80.5,
    // while everything from 50 to 250 maps to exactly 50. Rasterize compares these results for
    // equality to skip repeated rows and columns.
    float ToPicture(float px) const {
        if (fit != PictureFit::Slice) return (px - offset) / scale;
        // The half nearer an edge keeps its distance to that edge; the middle is the centre line.
        if (px < pixels * 0.5f) return std::min(px / scale, design * 0.5f);
        return std::max(design - (pixels - px) / scale, design * 0.5f);
    }
    float ToPixels(float u) const {
        if (fit != PictureFit::Slice) return offset + u * scale;
        // The inverse measures from the nearer edge too: in a 100-unit picture drawn 300 pixels
        // wide at scale 1, a shape from 20 to 80 covers pixels 20 to 280.
        return u <= design * 0.5f ? u * scale : pixels - (design - u) * scale;
    }
};
}  // namespace

// Looks the size up and rasterizes only on a miss. The returned reference lasts until a later call
// adds a size, which may move or clear the cache. Cached runs do not notice later changes to
// shapes, size or fit.
const std::vector<PictureSpan>& Picture::Spans(int width, int height, float pixelsPerUnit) const {
    width = std::clamp(width, 0, kMaxSide);
    height = std::clamp(height, 0, kMaxSide);
    // Rounding to 1/256 lets nearly equal scales share an entry: 1.001 becomes 1. The rounded
    // value is also what gets rasterized, so an entry matches its key.
    const float ppu = std::round(pixelsPerUnit * 256.0f) / 256.0f;
    for (const Cached& c : cache_)
        if (c.w == width && c.h == height && c.ppu == ppu) return c.spans;
    if (cache_.size() >= kMaxCachedSizes) cache_.clear();
    cache_.push_back({width, height, ppu, Rasterize(width, height, ppu)});
    return cache_.back().spans;
}

// Samples each shape at pixel centres inside its bounds, joins equal neighbours into runs along a
// row, then joins equal runs of successive rows into rectangles. Spans come out in shape order,
// which keeps later shapes on top.
std::vector<PictureSpan> Picture::Rasterize(int w, int h, float ppu) const {
    std::vector<PictureSpan> out;
    if (w <= 0 || h <= 0 || shapes.empty()) return out;
    const float W = static_cast<float>(w), H = static_cast<float>(h);
    AxisMap mx{fit, size.x, W, 1, 0}, my{fit, size.y, H, 1, 0};
    float distanceScale = 1;  // pixels per picture unit for distances
    switch (fit) {
        case PictureFit::Contain: {
            // A 100 x 100 picture in 300 x 200 pixels gets scale 2 and a margin of 50 on the left
            // and right.
            const float s = std::min(W / size.x, H / size.y);
            mx.scale = my.scale = distanceScale = s;
            mx.offset = (W - size.x * s) * 0.5f;
            my.offset = (H - size.y * s) * 0.5f;
            break;
        }
        case PictureFit::Stretch:
            mx.scale = W / size.x;
            my.scale = H / size.y;
            // Distances need a single scale even when the axes differ. At 2 across and 1 up, the
            // smaller is used, so upright edges fade over two pixels instead of one.
            distanceScale = std::min(mx.scale, my.scale);
            break;
        case PictureFit::Slice: {
            // Corners at their canvas size, unless the rectangle is too small to hold them.
            const float s = std::min({ppu > 0 ? ppu : 1.0f, W / size.x, H / size.y});
            // Capping by both ratios keeps opposite corners from overlapping: 100 x 100 units at 2
            // pixels each in a 300 x 120 rectangle use 1.2.
            mx.scale = my.scale = distanceScale = s;
            break;
        }
    }

    // `span` is an index into `out`, not a pointer, because growing `out` can move its elements.
    struct Run {
        int x0, x1, level;
        size_t span;
    };
    std::vector<Run> previous, current;
    for (size_t si = 0; si < shapes.size(); ++si) {
        const PictureShape& shape = shapes[si];
        Vector2 bmin, bmax;
        shape.Bounds(bmin, bmax);
        // Coverage reaches half a pixel past the edge, so the box is widened by a pixel on each
        // side before it is cut to the drawn area.
        const int x0 = std::clamp(static_cast<int>(std::floor(mx.ToPixels(bmin.x))) - 1, 0, w);
        const int x1 = std::clamp(static_cast<int>(std::ceil(mx.ToPixels(bmax.x))) + 1, 0, w);
        const int y0 = std::clamp(static_cast<int>(std::floor(my.ToPixels(bmin.y))) - 1, 0, h);
        const int y1 = std::clamp(static_cast<int>(std::ceil(my.ToPixels(bmax.y))) + 1, 0, h);
        // Runs of the shape before must not be grown by this one, as their spans carry another
        // shape index.
        previous.clear();
        // NaN equals nothing, so the first row is always computed; lastPx does the same for the
        // first column.
        float previousRowY = NAN;
        for (int y = y0; y < y1; ++y) {
            const float py = my.ToPicture(static_cast<float>(y) + 0.5f);
            if (py == previousRowY) {
                // The stretched middle of a sliced picture: the same row again.
                for (Run& r : previous) out[r.span].y1 = y + 1;
                // `previous` is left as it is, so further equal rows keep growing the same spans.
                continue;
            }
            previousRowY = py;
            current.clear();
            float lastPx = NAN;
            int lastLevel = 0;
            for (int x = x0; x < x1; ++x) {
                const float px = mx.ToPicture(static_cast<float>(x) + 0.5f);
                int level = lastLevel;
                if (px != lastPx) {
                    const float d = shape.Distance({px, py}) * distanceScale;
                    // Coverage is one half on the edge, full half a pixel inside and none half a
                    // pixel outside. A distance of 0.2 gives 0.3, times 32 is 9.6, rounded to
                    // level 10. Whole levels are what make neighbouring pixels comparable.
                    level = static_cast<int>(std::lround(Mathf::Clamp01(0.5f - d) * kLevels));
                    lastPx = px;
                    lastLevel = level;
                }
                // Skipped pixels leave a gap, so the x1 == x test below fails and a new run starts
                // after it.
                if (level == 0) continue;
                if (!current.empty() && current.back().x1 == x && current.back().level == level) current.back().x1 = x + 1;
                else current.push_back({x, x + 1, level, 0});
            }
            // A run exactly like one in the row below grows that span upwards.
            size_t j = 0;
            // Both lists are ordered by x0, so j only moves forward and one pass matches them.
            for (Run& r : current) {
                while (j < previous.size() && previous[j].x0 < r.x0) ++j;
                // Start, end and level must all agree; a run that only overlaps the one below
                // starts a new span, which keeps every span a rectangle.
                if (j < previous.size() && previous[j].x0 == r.x0 && previous[j].x1 == r.x1 && previous[j].level == r.level) {
                    r.span = previous[j].span;
                    out[r.span].y1 = y + 1;
                } else {
                    // The index is taken before the push, when the size is still the new element's
                    // position.
                    r.span = out.size();
                    out.push_back({r.x0, r.x1, y, y + 1, static_cast<int>(si), static_cast<float>(r.level) / kLevels});
                }
            }
            // Done for empty rows as well, so a gap in a shape ends its spans and nothing grows
            // across it.
            std::swap(previous, current);
        }
    }
    return out;
}
