// `timberyard preview`: one contact sheet of every layout variant of a level, drawn offscreen.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <fstream>

#include "tests/e2e/RunSupport.h"

namespace {

bool HaveXvfb() { return std::system("command -v Xvfb >/dev/null 2>&1") == 0; }

// Width and height from a PNG's header.
std::pair<int, int> PngSize(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

// A display of its own, which no other test's can take (Xvfb picks the number).
const std::string kXvfb = "'" TIMBERYARD_SOURCE_DIR "/scripts/virtual-display.sh' env ";

TEST(Preview, EveryVariantOfTheLevelOnOneSheet) {
    if (!HaveXvfb()) GTEST_SKIP() << "needs Xvfb";
    auto dir = FreshDir("preview");
    const auto sheet = dir / "sheet.png";
    // The preview plays in a data folder of its own, made fresh and removed whole: someone
    // else's folder of a like name is left alone.
    const auto tmp = dir / "tmp";
    std::filesystem::create_directories(tmp / "timberyard-preview-1");
    std::ofstream(tmp / "timberyard-preview-1" / "keep.txt") << "not the preview's";
    RunResult r = RunGame("preview --content '" TIMBERYARD_FIXTURES_DIR "/track' --scene GatePair --out '" + sheet.string() + "'",
                          {}, kXvfb + "TMPDIR='" + tmp.string() + "' ");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("error"), std::string::npos) << "the fixture is complete: " << r.output;
    EXPECT_TRUE(std::filesystem::exists(tmp / "timberyard-preview-1" / "keep.txt"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp), std::filesystem::directory_iterator()), 1);
    EXPECT_NE(r.output.find("18 phase-one and 18 phase-two variants"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("variant 17: Track17"), std::string::npos) << r.output;
    // 18 rows in two blocks of nine, four tiles of 180 x 320 a row, 4-pixel gaps.
    EXPECT_EQ(PngSize(sheet), std::make_pair(2 * (4 * 180 + 3 * 4) + 4 * 4, 9 * 320 + 8 * 4));
    // Each tile's top left corner carries its label: white letters on a dark band.
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(sheet.c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    for (int tile : {0, 3, 5}) {
        int white = 0, dark = 0;
        for (int y = 4; y < 20; ++y)
            for (int x = tile * (180 + 4) + 4; x < tile * (180 + 4) + 80; ++x) {
                const unsigned char* p = px + (static_cast<size_t>(y) * w + x) * 3;
                white += p[0] > 220 && p[1] > 220 && p[2] > 220;
                dark += p[0] < 80 && p[1] < 80 && p[2] < 80;  // the band keeps 30 % of what is behind it
            }
        EXPECT_GT(white, 40) << "tile " << tile << " has no label letters";
        EXPECT_GT(dark, 200) << "tile " << tile << " has no label band";
    }
    stbi_image_free(px);

    RunResult menu = RunGame("preview --scene Splash --out '" + (dir / "splash.png").string() + "'", {}, kXvfb);
    EXPECT_EQ(menu.exitCode, 1) << menu.output;
    EXPECT_NE(menu.output.find("'Splash' is not a level with phase-one variants"), std::string::npos) << menu.output;
    RunResult bad = RunGame("preview --scene Level01 --out '" + (dir / "sheet.gif").string() + "'");
    EXPECT_EQ(bad.exitCode, 2) << bad.output;
    std::filesystem::remove_all(dir);
}

}  // namespace
