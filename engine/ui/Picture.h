// Picture: what an Image shows, drawn from a few flat shapes (rounded rectangles, circles, arcs,
// polygons, strokes) rather than from pixels, so it is sharp at any size the canvas gives it.
// Pictures are content files, content/pictures/NAME.json, named by an Image's `sprite`:
//
//   {"size": [100, 100], "fit": "Contain", "shapes": [
//     {"circle": [50, 50, 46], "color": "#FFC83D"},
//     {"circle": [50, 50, 34], "stroke": 6, "color": "#E59A1A"},
//     {"rect": [20, 40, 80, 60], "radius": 8},
//     {"ring": [50, 50, 30], "width": 8, "from": 45, "to": 315},
//     {"polygon": [[30, 20], [70, 50], [30, 80]]},
//     {"line": [[20, 20], [80, 80]], "width": 10}]}
//
// Coordinates are in the picture's own units, inside `size`, y up; angles are degrees
// anticlockwise from +x. Shapes are drawn in order, each in its colour (white by default) times
// the Image's colour; "stroke" keeps only an inner outline that wide. How the picture meets the
// Image's rectangle is its fit:
//   Contain  scaled evenly to fit, centred (icons)
//   Stretch  scaled to the rectangle on each axis
//   Slice    corners kept at their size in canvas units while the middle stretches (panels and
//            buttons: a rounded rectangle the size of the picture keeps its round corners)
//
// Drawing: a picture is turned into runs of equal coverage for the pixel size it is drawn at
// (kept for reuse) and handed to the renderer as flat rectangles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"

enum class PictureFit { Contain, Stretch, Slice };

struct PictureShape {
    enum class Kind { Rect, Circle, Ring, Polygon, Line };
    Kind kind = Kind::Rect;
    Color color = Color::white();
    Vector2 a, b;        // Rect: min, max; Circle and Ring: centre in a; Line: from a to b
    float radius = 0;    // Rect: corner radius; Circle and Ring: radius
    float width = 0;     // Ring and Line: thickness
    float from = 0, to = 360;  // Ring: the arc, degrees
    float stroke = 0;    // > 0: an inner outline of this width only (Rect, Circle, Polygon)
    std::vector<Vector2> points;  // Polygon

    // Signed distance from p to the shape's edge in picture units, negative inside.
    float Distance(Vector2 p) const;
    // Picture-unit bounds of what the shape covers.
    void Bounds(Vector2& min, Vector2& max) const;

private:
    // A ring's ends, worked out once: the distance is asked for every pixel it may cover.
    struct ArcEnds {
        bool ready = false;
        bool full = false;
        bool wide = false;       // more than half a turn
        Vector2 fromDir, toDir;  // unit directions of its two ends
    };
    mutable ArcEnds arc_;
    const ArcEnds& Arc() const;
};

// A run of pixels of one shape with the same coverage, relative to the drawn rectangle's lower
// left corner: x0 <= x < x1, y0 <= y < y1.
struct PictureSpan {
    int x0, x1, y0, y1;
    int shape;
    float coverage;  // 0..1
};

class Picture {
public:
    static constexpr const char* kAssetKind = "picture";

    std::string name;
    Vector2 size{100, 100};
    PictureFit fit = PictureFit::Contain;
    std::vector<PictureShape> shapes;

    // Null with "/pointer: what is wrong" in `error` when the document is not a picture.
    static std::shared_ptr<Picture> FromJson(const nlohmann::json& doc, std::string name, std::string* error);
    // Null with "PATH: /pointer: what is wrong" when the file cannot be read.
    static std::shared_ptr<Picture> LoadFile(const std::string& path, std::string name, std::string* error);

    // The picture as runs at `width` x `height` pixels; `pixelsPerUnit` is what a canvas unit is
    // on screen (Slice pictures keep their corners at that size). Kept for the next call.
    const std::vector<PictureSpan>& Spans(int width, int height, float pixelsPerUnit) const;

private:
    struct Cached {
        int w, h;
        float ppu;
        std::vector<PictureSpan> spans;
    };
    mutable std::vector<Cached> cache_;  // few sizes live at once; cleared when it grows large
    std::vector<PictureSpan> Rasterize(int width, int height, float pixelsPerUnit) const;
};

// Teaches the default asset catalogue the "picture" kind (files under content/pictures/).
void RegisterPictureAssets();
