// A landscape window (1280 x 720, as a desktop or a turned tablet gives) shows the portrait game
// as a 9:16 column in its middle, with planked sides, nothing of the game cut: the capture holds
// the whole window, the column's pixels are the game's and the sides are the planks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <stb_image.h>
#include <sys/wait.h>

#include "tests/e2e/RunSupport.h"

namespace {
struct Pixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};
Pixels Load(const std::filesystem::path& png) {
    Pixels p;
    int n = 0;
    unsigned char* data = stbi_load(png.string().c_str(), &p.width, &p.height, &n, 3);
    if (!data) return p;
    p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
    stbi_image_free(data);
    return p;
}
// The planks: brown (red over green over blue), not bright.
bool Plank(const unsigned char* c) { return c[0] > c[1] && c[1] > c[2] && c[0] < 150 && c[0] > 25; }
}  // namespace

TEST(WindowShape, ALandscapeWindowShowsTheGameAsAColumnWithPlankedSides) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "xvfb-run is not installed";
    auto dir = FreshDir("window-shape");
    const auto png = dir / "wide.png";
    const std::string cmd = std::string("SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1920x1080x24' '") + TIMBERYARD_BINARY +
                            "' --scene Level01 --seed 1 --screen 1280x720 --max-seconds 1.5 --data-dir '" +
                            (dir / "data").string() + "' --screenshot '" + png.string() + "' >'" + (dir / "out.txt").string() +
                            "' 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    const Pixels p = Load(png);
    ASSERT_EQ(p.width, 1280) << "the capture is the whole window";
    ASSERT_EQ(p.height, 720);
    const int column = (720 * 9 + 8) / 16, left = (1280 - column) / 2;
    int sidePlanks = 0, columnPlanks = 0, samples = 0;
    for (int y = 20; y < 700; y += 40) {
        ++samples;
        sidePlanks += Plank(p.At(left / 2, y)) && Plank(p.At(1280 - left / 2, y));
        // The middle of the column: the sky, the grass, the track, the trucks; never the wall.
        columnPlanks += Plank(p.At(left + column / 2, y)) && Plank(p.At(left + column / 4, y)) &&
                        Plank(p.At(left + 3 * column / 4, y));
    }
    EXPECT_EQ(sidePlanks, samples) << "both sides are planked top to bottom";
    EXPECT_LT(columnPlanks, samples / 3) << "the column holds the game";
}
