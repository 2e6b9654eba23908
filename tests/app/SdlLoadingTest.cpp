// SDL and OpenGL's loader come into the process only when something needs them: a headless game
// loads neither, the first SDL call opens SDL, and without SDL a window fails with a message
// naming it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/platform/SdlLibrary.h"
#include "engine/render/GameWindow.h"
#include "tests/e2e/RunSupport.h"

#include <SDL.h>

namespace {

bool SdlInThisProcess() {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("libSDL2") != std::string::npos) return true;
    return false;
}

// Each case runs in a fresh copy of this program: whether SDL is loaded is a fact of the process.
class SdlLoadingTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(SdlLoadingTest, AHeadlessGameLoadsNeitherSdlNorOpenGL) {
    // The start of a level, and a level played to its end (music from the first frame, haptics,
    // the win or lose sound), in the real program: the loader lists every library it opens.
    for (const char* args : {"--scene Level10 --max-seconds 0", "--scene Level01 --seed 2 --autoplay steer --until end"}) {
        SCOPED_TRACE(args);
        const auto dir = FreshDir("sdl-loading");
        const RunResult r = RunGame(std::string("--headless ") + args + " --data-dir '" + dir.string() + "'", {},
                                    "LD_DEBUG=files ");
        std::filesystem::remove_all(dir);
        EXPECT_EQ(r.exitCode, 0) << r.output.substr(r.output.size() > 2000 ? r.output.size() - 2000 : 0);
        ASSERT_NE(r.output.find("libstdc++"), std::string::npos) << "the loader listed no libraries";
        EXPECT_EQ(r.output.find("libSDL2"), std::string::npos) << "SDL was loaded";
        EXPECT_EQ(r.output.find("libepoxy"), std::string::npos) << "OpenGL's loader was loaded";
    }
}

TEST_F(SdlLoadingTest, TheFirstSdlCallLoadsIt) {
    EXPECT_EXIT(
        {
            const bool before = SdlLibrary::IsLoaded() || SdlInThisProcess();
            const Uint32 inited = SDL_WasInit(SDL_INIT_VIDEO);
            const bool ok = !before && inited == 0 && SdlLibrary::IsLoaded() && SdlInThisProcess() &&
                            SdlLibrary::LoadError().empty();
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(SdlLoadingTest, WithoutTheLibraryAWindowFailsWithAMessageNamingIt) {
    EXPECT_EXIT(
        {
            SdlLibrary::UseFileNameForTests("libSDL2-not-here.so.0");
            GameWindow window;
            std::string error;
            WindowDesc desc;
            desc.hidden = true;
            const bool opened = window.Open(desc, &error);
            // Every call answers as SDL does on failure; none crashes.
            SDL_Event event;
            const bool quiet = SDL_PollEvent(&event) == 0 && SDL_WasInit(0) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) < 0;
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(!opened && quiet && !SdlLibrary::IsLoaded() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "the video system could not start: SDL is not installed: libSDL2-not-here.so.0 cannot be loaded");
}

}  // namespace
