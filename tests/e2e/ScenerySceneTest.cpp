// The building test scene run by the program: the capture keys headless (warnings, no files) and
// in a window under Xvfb (a PNG level image and a JPEG numbered capture that show the scene).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <stb_image.h>
#include <sys/wait.h>

#include "tests/e2e/RunSupport.h"

namespace {
// Texts of the trace's "log" events at level "warning", in trace order. Repeats are kept, so a
// caller can count how often one warning came.
std::vector<std::string> Warnings(const RunResult& r) {
    std::vector<std::string> out;
    for (auto& e : EventsNamed(r, "log"))
        if (e.value("level", "") == "warning") out.push_back(e.value("text", ""));
    return out;
}
// True when a log event of whatever level has exactly this text; a longer line that merely
// contains it does not count.
bool Logged(const RunResult& r, const std::string& text) {
    for (auto& e : EventsNamed(r, "log"))
        if (e.value("text", "") == text) return true;
    return false;
}
// What Decode could learn of an image file. The defaults stand for a missing or unreadable
// picture, so the size and spread checks fail on one without a separate test.
struct Decoded {
    bool png = false, jpeg = false;
    int width = 0, height = 0;
    double meanBrightness = 0, spread = 0;  // a drawn scene is neither black nor one flat colour
};
Decoded Decode(const std::filesystem::path& path) {
    Decoded d;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing file reads as no bytes and ends here too, before the signature bytes are indexed.
    if (bytes.size() < 8) return d;
    // The format is judged by the leading bytes, not by the file's extension, because the numbered
    // capture holds JPEG data under a .png name.
    d.png = bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
    d.jpeg = bytes[0] == 0xFF && bytes[1] == 0xD8;
    int n = 0;
    // The last argument asks for one grey byte per pixel whatever the file holds, so p has width *
    // height bytes; n receives the file's own channel count and is not used.
    unsigned char* p = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &d.width, &d.height, &n, 1);
    if (!p) return d;
    const size_t count = static_cast<size_t>(d.width) * d.height;
    double sum = 0, sq = 0;
    for (size_t i = 0; i < count; ++i) sum += p[i], sq += double(p[i]) * p[i];
    d.meanBrightness = sum / count;
    // Standard deviation of the grey values: the root of the mean square less the squared mean.
    // Half the pixels at 0 and half at 200 give a mean of 100 and sqrt(20000 - 10000) = 100; a
    // flat picture gives 0. The max keeps a rounding error just below zero from becoming NaN.
    d.spread = std::sqrt(std::max(0.0, sq / count - d.meanBrightness * d.meanBrightness));
    stbi_image_free(p);
    return d;
}
void WriteInput(const std::filesystem::path& file, const std::string& lines) { std::ofstream(file) << lines; }
}  // namespace

TEST(BuildingSceneRun, HeadlessCapturesWarnOnceEachAndWriteNothing) {
    auto dir = FreshDir("building-headless");
    auto data = dir / "data";
    // The folder exists beforehand, so a missing level image cannot be put down to a missing
    // folder.
    std::filesystem::create_directories(data / "Resources" / "Level Images");
    WriteInput(dir / "in.txt", "1.0 key t\n2.0 key s\n3.0 key 2\n");
    RunResult r = RunGame("--headless --scene BuildingTest --seed 1 --max-seconds 5 --input '" + (dir / "in.txt").string() +
                              "' --data-dir '" + data.string() + "'",
                          dir / "t.jsonl");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string level = data.string() + "/Resources/Level Images/BuildingTest_Frame.png";
    // No slash after the data folder: its path is a plain prefix of the name, so this file would
    // stand beside the folder, not in it.
    const std::string numbered = data.string() + "BuildingTest_2_540X960.png";
    std::vector<std::string> w = Warnings(r);
    // Whole texts are compared, and a count of 1 rules out both a missing warning and a repeated
    // one.
    EXPECT_EQ(std::count(w.begin(), w.end(), level + ": not written: this run has no window, so there is no drawn screen to capture"), 1);
    EXPECT_EQ(std::count(w.begin(), w.end(), numbered + ": not written: this run has no window, so there is no drawn screen to capture"), 1);
    EXPECT_FALSE(std::filesystem::exists(level));
    EXPECT_FALSE(std::filesystem::exists(numbered));
    EXPECT_TRUE(EventsNamed(r, "capture").empty());
    EXPECT_EQ(EventsNamed(r, "end").back().value("reason", ""), "time limit") << "the game played on";
}

TEST(BuildingSceneRun, InAWindowTAndSWriteImagesOfTheScene) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    auto dir = FreshDir("building-window");
    auto data = dir / "data";
    std::filesystem::create_directories(data / "Resources" / "Level Images");
    // Balls first, then the two captures, then stage two.
    WriteInput(dir / "in.txt", "5.0 key t\n6.0 key s\n7.0 key 2\n");
    RunResult r = RunGame("--scene BuildingTest --seed 1 --max-seconds 9 --input '" + (dir / "in.txt").string() +
                              "' --data-dir '" + data.string() + "' --screenshot '" + (dir / "last.png").string() + "'",
                          dir / "t.jsonl");
    // RunGame runs the program directly; a window needs a display, so run it again under Xvfb.
    if (r.output.find("no display") != std::string::npos) {
        // What the attempt without a display left in the data folder must not pass for output of
        // the second run.
        std::filesystem::remove_all(data);
        std::filesystem::create_directories(data / "Resources" / "Level Images");
        const std::string cmd = std::string("SDL_AUDIODRIVER=dummy '" TIMBERYARD_SOURCE_DIR "/scripts/virtual-display.sh' '") + TIMBERYARD_BINARY +
                                "' --scene BuildingTest --seed 1 --max-seconds 9 --input '" + (dir / "in.txt").string() +
                                "' --data-dir '" + data.string() + "' --screenshot '" + (dir / "last.png").string() +
                                "' --trace '" + (dir / "t.jsonl").string() + "' >'" + (dir / "out.txt").string() + "' 2>&1";
        // Drops the first attempt's exit code, output and trace; the loop below appends, so old
        // events would otherwise be counted with the new.
        r = RunResult{};
        int status = std::system(cmd.c_str());
        // system() returns a wait status, decoded as RunGame does it: a run ended by a signal
        // becomes -1 and fails the exit code check.
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream out(dir / "out.txt");
        r.output.assign(std::istreambuf_iterator<char>(out), std::istreambuf_iterator<char>());
        std::ifstream in(dir / "t.jsonl");
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) r.trace.push_back(nlohmann::json::parse(line));
    }
    // Comes before the exit code check, so a machine that cannot open the window skips the test
    // instead of failing it.
    if (r.output.find("renderer could not start") != std::string::npos || r.output.find("cannot open") != std::string::npos)
        GTEST_SKIP() << "no OpenGL window here: " << r.output;
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(Logged(r, "screenshot done")) << r.output;
    EXPECT_TRUE(Logged(r, "screenshot store done")) << r.output;

    Decoded level = Decode(data / "Resources" / "Level Images" / "BuildingTest_Frame.png");
    EXPECT_TRUE(level.png);
    EXPECT_EQ(level.width, 540);
    EXPECT_EQ(level.height, 960);
    EXPECT_GT(level.spread, 10.0) << "a drawn scene, not a blank picture";
    // The data folder's path "data" runs straight into the capture's name, hence the file next to
    // the folder.
    Decoded numbered = Decode(dir / "dataBuildingTest_2_540X960.png");
    EXPECT_TRUE(numbered.jpeg) << "JPEG bytes under the .png name";
    EXPECT_EQ(numbered.width, 540);
    EXPECT_EQ(numbered.height, 960);
    EXPECT_GT(numbered.spread, 10.0);
    auto captures = EventsNamed(r, "capture");
    // Stops here on another count, since both entries are indexed below. Their order follows the
    // input: t at 5 s, s at 6 s.
    ASSERT_EQ(captures.size(), 2u);
    EXPECT_EQ(captures[0].value("kind", ""), "level");
    EXPECT_EQ(captures[1].value("kind", ""), "numbered");
    EXPECT_TRUE(Decode(dir / "last.png").png);
}
