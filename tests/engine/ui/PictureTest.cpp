// Pictures: reading the shape files (and saying where one is wrong), and the pixels a picture
// covers at a given size for each way it fits its rectangle.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/scene_io/AssetCatalogue.h"
#include "engine/ui/Picture.h"

namespace {
using Json = nlohmann::json;

// Parse turns JSON text into a Picture, Coverage paints the spans of that Picture into a grid of
// floats, and Sum adds the grid up, so a test can compare the drawn area in pixels with a formula
// from geometry. Single pixels are then read as row * width + column, with row 0 at the bottom.
// The reading tests stop at the Picture or its error text, and the run test looks at the spans
// themselves. The last test goes through the asset catalogue instead, with files in a temporary
// folder.
std::shared_ptr<Picture> Parse(const char* text, std::string* error = nullptr) {
    return Picture::FromJson(Json::parse(text), "Test", error);
}

// Coverage of every pixel of a w x h drawing, rows from the bottom.
std::vector<float> Coverage(const Picture& pic, int w, int h, float ppu = 1.0f) {
    std::vector<float> c(static_cast<size_t>(w * h), 0.0f);
    // Spans are half-open: x1 and y1 are the first column and row outside, so a span from 3 to 5
    // covers pixels 3 and 4.
    for (const PictureSpan& s : pic.Spans(w, h, ppu))
        for (int y = s.y0; y < s.y1; ++y)
            for (int x = s.x0; x < s.x1; ++x) {
                float& px = c[static_cast<size_t>(y * w + x)];
                // Blends the way paint layers do: two shapes that each cover half a pixel give 0.5
                // + 0.5 * 0.5 = 0.75, and the result never passes 1 while each coverage is within
                // 0 and 1. Colour and alpha play no part.
                px = px + s.coverage * (1 - px);  // shapes drawn over each other
            }
    return c;
}
// A pixel covered by half adds 0.5, so the sum comes close to the true area even where edges are
// soft.
float Sum(const std::vector<float>& c) {
    float s = 0;
    for (float v : c) s += v;
    return s;
}

TEST(PictureTest, ShapeFilesReadWithTheirFitAndColours) {
    std::string error;
    auto pic = Parse(R"({"size": [40, 20], "fit": "Slice", "shapes": [
        {"rect": [0, 0, 40, 20], "radius": 10, "color": "#FF800080"},
        {"circle": [10, 10, 5], "stroke": 2},
        {"ring": [20, 10, 8], "width": 2, "from": 300, "to": 60},
        {"polygon": [[0, 0], [5, 10], [10, 0]], "color": [0, 1, 0]},
        {"line": [[0, 0], [40, 20]], "width": 3}]})",
                     &error);
    // Stops here on failure, because the lines below go through the pointer.
    ASSERT_TRUE(pic) << error;
    EXPECT_EQ(pic->fit, PictureFit::Slice);
    EXPECT_TRUE(pic->size == (Vector2{40, 20}));
    ASSERT_EQ(pic->shapes.size(), 5u);
    EXPECT_EQ(pic->shapes[0].kind, PictureShape::Kind::Rect);
    // The last two digits are alpha: 80 in hex is 128 of 255.
    EXPECT_EQ(pic->shapes[0].color, Color::FromBytes(255, 128, 0, 128));
    EXPECT_EQ(pic->shapes[1].color, Color::white()) << "white unless a colour is given";
    EXPECT_FLOAT_EQ(pic->shapes[1].stroke, 2);
    EXPECT_EQ(pic->shapes[3].color, Color(0, 1, 0));
    EXPECT_EQ(pic->shapes[4].kind, PictureShape::Kind::Line);
}

// The texts are all well-formed JSON, since Json::parse throws on anything else before the picture
// reader sees it. The whole message is compared, the path to the wrong place included, so
// rewording an error means changing this table.
TEST(PictureTest, AWrongPictureSaysWhereAndWhy) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {R"([1, 2])", "/: a picture is an object with \"shapes\""},
        {R"({"fit": "Cover"})", "/fit: expected one of Contain, Stretch, Slice, got \"Cover\""},
        {R"({"size": [0, 10]})", "/size: the size must be above 0"},
        {R"({"shapes": [{"rect": [0, 0, 1]}]})", "/shapes/0/rect: expected [x0, y0, x1, y1], got [0,0,1]"},
        {R"({"shapes": [{"circle": [0, 0, 1], "rect": [0, 0, 1, 1]}]})",
         "/shapes/0: a shape names exactly one of rect, circle, ring, polygon, line"},
        {R"({"shapes": [{"line": [[0, 0], [1, 1]]}]})", "/shapes/0: a ring or a line needs a width above 0"},
        {R"({"shapes": [{"circle": [0, 0, 1], "colour": "#FFFFFF"}]})", "/shapes/0/colour: a shape has no key 'colour'"},
        {R"({"shapes": [{"circle": [0, 0, 1], "color": "#FFF"}]})",
         "/shapes/0/color: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"#FFF\""},
        {R"({"shapes": [{"polygon": [[0, 0], [1, "a"], [2, 0]]}]})", "/shapes/0/polygon/1: expected [x, y], got [1,\"a\"]"},
    };
    for (const Case& c : cases) {
        // A new string for each case, so a message left by the case before cannot pass for this
        // one.
        std::string error;
        EXPECT_EQ(Parse(c.text, &error), nullptr) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(PictureTest, ACircleCoversItsAreaWithSoftEdges) {
    // Drawn twice as big: a radius of 79.5 px, so the rim runs through the middle of pixel 20.
    auto pic = Parse(R"({"size": [100, 100], "shapes": [{"circle": [50, 50, 39.75]}]})");
    // 100 units over 200 pixels doubles everything: the centre lands at 100 and the left rim at
    // 100 - 79.5 = 20.5.
    const std::vector<float> c = Coverage(*pic, 200, 200);
    // About 19856 px, with some 100 px of room for the soft rim.
    EXPECT_NEAR(Sum(c), Mathf::PI * 79.5f * 79.5f, Mathf::PI * 80 * 80 * 0.005f);
    EXPECT_FLOAT_EQ(c[100 * 200 + 100], 1.0f) << "full inside";
    EXPECT_FLOAT_EQ(c[100 * 200 + 10], 0.0f) << "empty outside";
    EXPECT_NEAR(c[100 * 200 + 20], 0.5f, 0.05f) << "half covered where the rim passes";
}

TEST(PictureTest, EachFitMeetsTheRectangleItsOwnWay) {
    // A 100 x 100 circle into a 300 x 100 rectangle.
    auto contain = Parse(R"({"size": [100, 100], "fit": "Contain", "shapes": [{"circle": [50, 50, 50]}]})");
    // The height limits the scale to 1, so the circle takes columns 100 to 200 and leaves 100
    // clear columns on either side.
    std::vector<float> c = Coverage(*contain, 300, 100);
    EXPECT_FLOAT_EQ(c[50 * 300 + 150], 1.0f) << "centred";
    EXPECT_FLOAT_EQ(c[50 * 300 + 20], 0.0f) << "the margin beside it stays clear";
    EXPECT_NEAR(Sum(c), Mathf::PI * 2500, 60.0f) << "round, not stretched";

    auto stretch = Parse(R"({"size": [100, 100], "fit": "Stretch", "shapes": [{"circle": [50, 50, 50]}]})");
    // The half axes are 150 and 50, which makes about 23562 px, three times the contained circle.
    EXPECT_NEAR(Sum(Coverage(*stretch, 300, 100)), Mathf::PI * 150 * 50, 150.0f) << "an ellipse across it";

    // A pill: round corners of radius 60 canvas units at any width. At 2 pixels a unit and 600 x
    // 240 pixels, the ends are half circles of 120 px with 360 px of straight edge between.
    auto pill = Parse(R"({"size": [120, 120], "fit": "Slice", "shapes": [{"rect": [0, 0, 120, 120], "radius": 60}]})");
    c = Coverage(*pill, 600, 240, 2.0f);
    const float expected = 360 * 240 + Mathf::PI * 120 * 120;
    // 86400 px of straight middle and about 45239 px of round ends; the tolerance is roughly 395
    // px.
    EXPECT_NEAR(Sum(c), expected, expected * 0.003f);
    EXPECT_FLOAT_EQ(c[0], 0.0f) << "the corner is cut";
    // Row 120 is half of the 240 rows, where the rounded end reaches furthest left.
    EXPECT_FLOAT_EQ(c[120 * 600 + 2], 1.0f) << "the middle of the left end is full";
    // Column 300 lies between the two ends, which stop at columns 120 and 480.
    EXPECT_FLOAT_EQ(c[5 * 600 + 300], 1.0f) << "the straight edge runs to the bottom";
    // Too small for its corners, the pill shrinks them rather than overlap them.
    c = Coverage(*pill, 60, 60, 2.0f);
    // The full radius would be 60 * 2 = 120 px, but a 60 px square has room for only 30, which
    // leaves a circle of about 2827 px.
    EXPECT_NEAR(Sum(c), Mathf::PI * 30 * 30, 20.0f) << "a circle";
}

TEST(PictureTest, ArcsStrokesAndPolygonsCoverWhatTheySay) {
    // Half a ring (the top half): nothing below the centre line.
    auto arc = Parse(R"({"size": [100, 100], "shapes": [{"ring": [50, 50, 40], "width": 10, "from": 0, "to": 180}]})");
    std::vector<float> c = Coverage(*arc, 100, 100);
    float below = 0;
    // The round ends have a radius of 5 and hang below the centre line at 50, down to row 45.
    // Stopping before row 44 leaves one more row for the soft edge.
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < 100; ++x) below += c[static_cast<size_t>(y * 100 + x)];
    EXPECT_FLOAT_EQ(below, 0.0f);
    // The ring's full area is 2 * PI * 40 * 10, so half of it is PI * 400. Two half discs of
    // radius 5 add PI * 25, about 1335 px together.
    EXPECT_NEAR(Sum(c), Mathf::PI * 40 * 10 + Mathf::PI * 25, 40.0f) << "half the ring and two round ends";

    auto outline = Parse(R"({"size": [100, 100], "shapes": [{"rect": [10, 10, 90, 90], "stroke": 5}]})");
    c = Coverage(*outline, 100, 100);
    // The stroke lies wholly inside the rectangle: 6400 - 4900 = 1500 px. Centred on the edge it
    // would cover about 1600 px and fail.
    EXPECT_NEAR(Sum(c), 80 * 80 - 70 * 70, 10.0f);
    EXPECT_FLOAT_EQ(c[50 * 100 + 50], 0.0f) << "hollow";

    // A triangle given clockwise and one given anticlockwise cover the same.
    auto cw = Parse(R"({"size": [100, 100], "shapes": [{"polygon": [[0, 0], [50, 100], [100, 0]]}]})");
    auto ccw = Parse(R"({"size": [100, 100], "shapes": [{"polygon": [[0, 0], [100, 0], [50, 100]]}]})");
    // Half of 100 * 100. A fill that relied on the sign of the area would lose one of the two
    // windings.
    EXPECT_NEAR(Sum(Coverage(*cw, 100, 100)), 5000, 30);
    EXPECT_NEAR(Sum(Coverage(*ccw, 100, 100)), 5000, 30);
}

TEST(PictureTest, RunsDoNotOverlapAndStayInsideTheDrawing) {
    // The circle's radius of 60 reaches past the 100-unit drawing, so its runs have to be cut at
    // the border.
    auto pic = Parse(R"({"size": [100, 100], "shapes": [{"circle": [50, 50, 60]}, {"rect": [20, 20, 80, 80], "radius": 10}]})");
    const int w = 97, h = 61;
    // One layer of w * h counters for each of the two shapes. The shapes may overlap each other,
    // but the runs of one shape may not.
    std::vector<int> hits(static_cast<size_t>(w * h * 2), 0);
    for (const PictureSpan& s : pic->Spans(w, h, 1.0f)) {
        // These bounds are asserted before the counters are touched, because the index below is
        // not checked by the vector.
        ASSERT_GE(s.x0, 0);
        ASSERT_LE(s.x1, w);
        ASSERT_GE(s.y0, 0);
        ASSERT_LE(s.y1, h);
        ASSERT_GT(s.coverage, 0.0f);
        for (int y = s.y0; y < s.y1; ++y)
            for (int x = s.x0; x < s.x1; ++x) ++hits[static_cast<size_t>((s.shape * h + y) * w + x)];
    }
    for (int v : hits) ASSERT_LE(v, 1) << "each pixel of a shape is drawn once";
    // The same size again comes from the store, unchanged.
    const auto* first = &pic->Spans(w, h, 1.0f);
    EXPECT_EQ(first, &pic->Spans(w, h, 1.0f));
}

TEST(PictureTest, PictureFilesAreAssetsByName) {
    Debug::SetQuiet(true);
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("pictures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "pictures");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // catalogue looks for it.
    std::ofstream(dir / "pictures" / "Dot.json") << R"({"shapes": [{"circle": [50, 50, 10]}]})";
    std::ofstream(dir / "pictures" / "Broken.json") << R"({"shapes": 3})";
    AssetCatalogue& assets = AssetCatalogue::Default();
    // Default() is shared with other code in the process, so the old folder is kept here and put
    // back at the end.
    const std::string before = assets.contentDir();
    assets.SetContentDir(dir.string());
    RegisterPictureAssets();
    EXPECT_TRUE(assets.Has("picture", "Dot"));
    EXPECT_FALSE(assets.Has("picture", "Square"));
    const Picture* dot = assets.Find<Picture>("picture", "Dot");
    ASSERT_NE(dot, nullptr);
    // The file holds no name; it comes from the file name without its ending.
    EXPECT_EQ(dot->name, "Dot");
    // The JSON itself is valid, but "shapes" is a number, so the lookup gives null.
    EXPECT_EQ(assets.Find<Picture>("picture", "Broken"), nullptr) << "a broken file is no picture";
    assets.SetContentDir(before);
    // Drops what was loaded from the temporary folder, so that a later lookup does not find Dot in
    // the cache.
    assets.ClearCache();
    std::filesystem::remove_all(dir);
}

}  // namespace
