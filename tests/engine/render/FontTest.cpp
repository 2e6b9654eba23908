// Text layout with the game's font: sizes, lines, and characters the font cannot show.
#include <gtest/gtest.h>

#include "engine/render/Font.h"
#include "engine/render/TextDrawing.h"

namespace {
// One input and the code points expected when it is decoded to its end. The bytes are turned into
// a view as a C string, so a case cannot hold a zero byte in the middle.
struct Utf8Case {
    const char* bytes;
    std::vector<uint32_t> codepoints;
};
class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8, DecodesEachSequenceAndNeverReadsPastTheEnd) {
    std::string_view s = GetParam().bytes;
    std::vector<uint32_t> got;
    // There is no increment here: NextCodepoint moves i forward itself, so every call has to
    // consume at least one byte or the loop would not end. For "\xC3(" the first call gives 0xFFFD
    // and moves i to 1, and the second gives '('.
    for (size_t i = 0; i < s.size();) got.push_back(NextCodepoint(s, i));
    EXPECT_EQ(got, GetParam().codepoints);
}
// A sequence that breaks off costs one 0xFFFD however many of its bytes were there: E2 82 gives
// one, not two. The byte that broke it is not swallowed, which is why '(' survives after C3.
INSTANTIATE_TEST_SUITE_P(Text, Utf8,
                         ::testing::Values(Utf8Case{"X2", {'X', '2'}}, Utf8Case{"\xC3\xA9", {0xE9}},
                                           Utf8Case{"\xE2\x82\xAC!", {0x20AC, '!'}},
                                           Utf8Case{"\xF0\x9F\x8C\xB2", {0x1F332}},
                                           Utf8Case{"\xE2\x82", {0xFFFD}},      // cut short
                                           Utf8Case{"\xFFok", {0xFFFD, 'o', 'k'}},  // not a lead byte
                                           Utf8Case{"\xC3(", {0xFFFD, '('}}));

class FontTest : public ::testing::Test {
protected:
    std::shared_ptr<Font> font = Font::Default();
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so the tests can use font without a
        // null check.
        if (!font) GTEST_SKIP() << "no system font (fonts-dejavu-core) on this machine";
    }
};

TEST_F(FontTest, TextGrowsWithItsLengthAndSize) {
    Vector2 one = font->Measure("8", 36), three = font->Measure("888", 36);
    EXPECT_GT(one.x, 0);
    EXPECT_NEAR(three.x, one.x * 3, 0.01f) << "digits share one width, so counters do not wobble";
    Vector2 big = font->Measure("888", 72);
    EXPECT_NEAR(big.x, three.x * 2, 0.01f);
    EXPECT_NEAR(big.y, three.y * 2, 0.01f);
    EXPECT_EQ(MeasureText("888", 36), three) << "MeasureText uses the game's font";
}

TEST_F(FontTest, EachLineAddsALineHeightAndTheWidestLineSetsTheWidth) {
    Vector2 one = font->Measure("Level 12", 40), two = font->Measure("Level 12\nX", 40);
    // Taking the difference cancels whatever both heights have in common and leaves just what the
    // second line added.
    EXPECT_NEAR(two.y - one.y, font->lineHeight(40), 0.01f);
    EXPECT_NEAR(two.x, one.x, 0.01f);
    EXPECT_GT(font->Measure("", 40).y, 0) << "an empty text still has a line's height";
    EXPECT_EQ(font->Measure("", 40).x, 0);
}

TEST_F(FontTest, CharactersOutsideTheAtlasShowAsQuestionMarks) {
    EXPECT_EQ(font->Measure("\xE2\x82\xAC", 36), font->Measure("?", 36));
    EXPECT_EQ(font->Layout("A\xF0\x9F\x8C\xB2", 36).quads.size(), 2u);
    EXPECT_EQ(font->Layout("A B", 36).quads.size(), 2u) << "a space moves the pen but draws nothing";
}

TEST_F(FontTest, GlyphsSitOnTheBaselineInsideTheTextBox) {
    TextLayout l = font->Layout("Hg", 50);
    ASSERT_EQ(l.quads.size(), 2u);
    const GlyphQuad &h = l.quads[0], &g = l.quads[1];
    // Layout's y grows upwards from a baseline at 0, so a descender has a negative min.y.
    EXPECT_NEAR(h.min.y, 0, 2.0f) << "H stands on the baseline";
    EXPECT_LT(g.min.y, -5) << "g hangs below it";
    EXPECT_GE(g.min.y, l.min.y);
    EXPECT_LE(h.max.y, l.max.y);
    // uvMin goes with the quad's lower corner. Counting v from the top row down, the bottom of a
    // glyph has the larger v.
    EXPECT_GT(h.uvMin.y, h.uvMax.y) << "the atlas is top row first";
}

TEST(FontFile, ThatIsNotAFontIsRefusedWithItsName) {
    std::string error;
    EXPECT_EQ(Font::Load("/nonexistent/font.ttf", &error), nullptr);
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
    // This file exists and can be opened, so the refusal has to come from its content, unlike the
    // missing path above.
    EXPECT_EQ(Font::Load(TIMBERYARD_SOURCE_DIR "/CMakeLists.txt", &error), nullptr);
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
}
}  // namespace
