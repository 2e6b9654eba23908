// The program as a desktop user meets it: errors that say what went wrong instead of a blank
// window, the installed layout, and the window's own keys (F11, Escape's pause menu) and icon.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/e2e/RunSupport.h"

namespace {
bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(Desktop, EachFailureSaysWhatWentWrongOnceAndExitsNonZero) {
    auto dir = FreshDir("desktop-errors");
    // A copy of the content whose first level does not parse.
    const auto broken = dir / "content";
    std::filesystem::copy(TIMBERYARD_SOURCE_DIR "/content", broken, std::filesystem::copy_options::recursive);
    std::ofstream(broken / "scenes" / "Level01.json") << "{\"objects\": [\n  {\"name\": \"x\",, ]}\n";
    std::filesystem::create_directories(dir / "empty");
    const std::string data = " --data-dir '" + (dir / "data").string() + "'";
    struct Case {
        std::string args;
        int exitCode;
        std::string line;  // appears exactly once in the output
    };
    const std::vector<Case> cases = {
        {"--headless --content /nonexistent/timberyard", 2, "content folder /nonexistent/timberyard does not exist"},
        {"--headless --content '" + (dir / "empty").string() + "'", 2, "holds no scenes"},
        {"--headless --max-seconds 2 --scene Level01 --content '" + broken.string() + "'", 1,
         (broken / "scenes" / "Level01.json").string() + ":2:16: not valid JSON: "},
        {"--headless --screenshot shot.png", 2, "--screenshot needs a window"},
        {"--screenshot shot.bmp", 2, "'shot.bmp' is neither .png nor .jpg/.jpeg"},
        {"--headless --max-seconds -1", 2, "--max-seconds: must be 0 or more, got -1"},
        {"--headless --seed -1", 2, "--seed: expected a whole number from 0 to 18446744073709551615, got '-1'"},
        {"--headless --seed 18446744073709551616", 2, "--seed: must be at most 18446744073709551615"},
    };
    for (const Case& c : cases) {
        RunResult r = RunGame(c.args + data);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.output;
        EXPECT_EQ(CountOf(r.output, c.line), 1) << c.args << "\n" << r.output;
    }
    // A display that cannot be reached is an error, not an invisible game.
    const std::string cmd = std::string("env -u SDL_VIDEODRIVER DISPLAY=:97 WAYLAND_DISPLAY= SDL_AUDIODRIVER=dummy '") +
                            TIMBERYARD_BINARY + "' --max-seconds 2" + data + " >'" + (dir / "out.txt").string() + "' 2>&1";
    int status = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_EQ(CountOf(ReadFile(dir / "out.txt"), "cannot open a window: no display can be reached (DISPLAY=:97)"), 1)
        << ReadFile(dir / "out.txt");
}

TEST(Desktop, TheDebugLogGoesToItsFileAndTheTerminalGetsOnlyWarnings) {
    auto dir = FreshDir("desktop-log");
    const std::string args = "--headless --scene Level01 --seed 2 --autoplay tap --until end --data-dir '" + dir.string() + "'";
    RunResult quiet = RunGame(args);
    ASSERT_EQ(quiet.exitCode, 0) << quiet.output;
    const std::string log = ReadFile(dir / "timberyard.log");
    EXPECT_NE(log.find("Log\n"), std::string::npos) << "each log taken from a stack is in the file";
    EXPECT_EQ(quiet.output.find("Log\n"), std::string::npos) << quiet.output;
    EXPECT_NE(quiet.output.find("Level01 won, score "), std::string::npos) << "the summary names the result and score";
    EXPECT_NE(quiet.output.find(" ft;"), std::string::npos) << quiet.output;

    RunResult loud = RunGame(args + " --verbose");
    EXPECT_NE(loud.output.find("Log\n"), std::string::npos) << "--verbose echoes the debug log";
    EXPECT_EQ(ReadFile(dir / "timberyard.log.1"), log) << "the previous run's log is kept";
}

TEST(Desktop, CommandLineReadsAsAPersonWritesIt) {
    RunResult help = RunGame("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(CountOf(help.output, "Timberyard: shoot logs"), 1) << help.output;
    EXPECT_EQ(help.output.find("1797693"), std::string::npos) << help.output;
    RunResult version = RunGame("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output.rfind("timberyard 1.", 0), 0u) << version.output;
    // Options of the program are taken after the sub-command too.
    RunResult validate = RunGame("validate --content '" TIMBERYARD_SOURCE_DIR "/content'");
    EXPECT_EQ(validate.exitCode, 0) << validate.output;
}

TEST(Desktop, AnInstalledGamePlaysFromItsPrefixAlone) {
    auto dir = FreshDir("desktop-install");
    const auto prefix = dir / "prefix";
    const std::string install = "cmake --install '" TIMBERYARD_BUILD_DIR "' --prefix '" + prefix.string() + "' >'" +
                                (dir / "install.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << ReadFile(dir / "install.txt");
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "share/applications/timberyard.desktop"));
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "share/icons/hicolor/256x256/apps/timberyard.png"));
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "share/timberyard/scenes/Level01.json"));
    const std::string desktop = ReadFile(prefix / "share/applications/timberyard.desktop");
    EXPECT_NE(desktop.find("Exec=timberyard"), std::string::npos);
    EXPECT_NE(desktop.find("Icon=timberyard"), std::string::npos);
    // Run from a folder where no source tree is near, with the environment pointing nowhere.
    const std::string run = "cd / && env -u TIMBERYARD_CONTENT SDL_AUDIODRIVER=dummy '" + (prefix / "bin/timberyard").string() +
                            "' --headless --scene Level02 --seed 4 --autoplay tap --until end --data-dir '" +
                            (dir / "data").string() + "' >'" + (dir / "run.txt").string() + "' 2>&1";
    EXPECT_EQ(std::system(run.c_str()), 0) << ReadFile(dir / "run.txt");
    EXPECT_NE(ReadFile(dir / "run.txt").find("Level02 "), std::string::npos) << ReadFile(dir / "run.txt");
}

// A real window under Xvfb, driven with real key presses: F11 makes it full screen, Escape opens
// the pause menu and stands the game still, and the window carries the game's icon.
TEST(Desktop, WindowKeysAndIcon) {
    if (!Have("Xvfb") || !Have("xdotool") || !Have("xprop")) GTEST_SKIP() << "needs Xvfb, xdotool and xprop";
    auto dir = FreshDir("desktop-window");
    const auto trace = dir / "t.jsonl";
    // The script waits for the window to carry its icon (a loaded machine may take seconds to open
    // it) before it presses anything. The window is looked up afresh each time: where the display
    // refuses the multisampled window the game asks for first, that window closes again and the
    // game opens another.
    std::ofstream(dir / "drive.sh") << "'" TIMBERYARD_BINARY "' --scene Level01 --seed 1 --max-seconds 20 --data-dir '"
                                    << (dir / "data").string() << "' --trace '" << trace.string() << "' >'"
                                    << (dir / "game.txt").string() << "' 2>&1 &\n"
                                    << "for i in $(seq 100); do\n"
                                    << "  id=$(xdotool search --sync --name Timberyard | tail -1)\n"
                                    << "  xprop -id \"$id\" -f _NET_WM_ICON 32c ' = $0, $1' _NET_WM_ICON >'"
                                    << (dir / "icon.txt").string() << "' 2>/dev/null\n"
                                    << "  grep -q '= 256, 256' '" << (dir / "icon.txt").string() << "' && break\n"
                                    << "  sleep 0.1\n"
                                    << "done\n"
                                    << "sleep 1\n"
                                    << "xdotool windowfocus --sync \"$id\" key F11\n"
                                    << "sleep 1.5\n"
                                    << "xdotool key Escape\n"
                                    << "wait\n";
    const std::string cmd = "SDL_AUDIODRIVER=dummy '" TIMBERYARD_SOURCE_DIR "/scripts/virtual-display.sh' bash '" + (dir / "drive.sh").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadFile(dir / "game.txt");
    std::vector<nlohmann::json> events;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) events.push_back(nlohmann::json::parse(line));
    bool fullscreen = false, paused = false;
    double pausedAt = -1, end = -1;
    for (const auto& e : events) {
        if (e["ev"] == "window" && e["fullscreen"] == true && e["width"] == 1080) fullscreen = true;
        if (e["ev"] == "pause" && e["action"] == "pause") {
            paused = true;
            pausedAt = e["t"];
        }
        if (e["ev"] == "end") end = e["t"];
    }
    EXPECT_TRUE(fullscreen) << "F11 fills the screen";
    EXPECT_TRUE(paused) << "Escape opens the pause menu";
    EXPECT_NEAR(end, pausedAt, 0.05) << "no game time passes while paused";
    EXPECT_NE(ReadFile(dir / "icon.txt").find("= 256, 256"), std::string::npos) << ReadFile(dir / "icon.txt");
}
