// The capture tool with a drawn screen (a small hidden window; skipped without an OpenGL display,
// run under xvfb-run): the files it writes, what they show, and the warning when one cannot be.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <stb_image.h>

#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "tests/engine/render/RenderTestWindow.h"
#include "tests/game/scenery/CaptureSupport.h"

namespace {
// Two colours far apart, so a single pixel tells whether the cover or the sky was captured.
const Color kSky = Color::red();
const Color kCover = Color::green();

// A file that is missing or too short leaves sizes at 0 and rgb empty. At does no bounds check, so
// tests assert the size before reading a pixel.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    bool jpeg = false, png = false;
    Color At(int x, int y) const {  // origin at the top left, as the file stores it
        // Rows are packed with three bytes a pixel: in a picture 540 wide, x 2 and y 1 start at
        // byte (540 + 2) * 3 = 1626.
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return Color::FromBytes(p[0], p[1], p[2]);
    }
};

Picture Open(const std::filesystem::path& path) {
    Picture pic;
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Guards the signature reads below; a file that could not be opened also arrives here, with no
    // bytes.
    if (bytes.size() < 8) return pic;
    // The format is judged by the leading bytes and not by the extension, because the numbered
    // captures hold JPEG data under a .png name.
    pic.jpeg = bytes[0] == 0xFF && bytes[1] == 0xD8;
    pic.png = bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
    int n = 0;
    // The final 3 asks for RGB whatever the file holds, which is what At's indexing relies on; n
    // receives the file's own channel count and is not used.
    unsigned char* p = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &pic.width, &pic.height, &n, 3);
    if (p) {
        pic.rgb.assign(p, p + static_cast<size_t>(pic.width) * pic.height * 3);
        stbi_image_free(p);
    }
    return pic;
}
}  // namespace

class CaptureOnScreen : public RenderTest {
protected:
    CaptureRig rig;
    void SetUp() override {
        RenderTest::SetUp();
        // A skipped test never begins the rig, and TearDown checks the same condition so that it
        // does not end one that never began.
        if (IsSkipped()) return;
        rig.Begin(::testing::UnitTest::GetInstance()->current_test_info()->name());
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        Camera* c = cam->AddComponent<Camera>();
        c->clearFlags = CameraClearFlags::SolidColor;
        c->backgroundColor = kSky;
    }
    void TearDown() override {
        if (!IsSkipped()) rig.End();
        RenderTest::TearDown();
    }
    // An unlit slab right in front of the camera that covers the whole view.
    static GameObject* Cover(const char* name) {
        GameObject* g = GameObject::Create(name);
        g->transform()->setPosition({0, 0, 3});
        g->transform()->setLocalScale({20, 20, 0.1f});
        auto* r = g->AddComponent<MeshRenderer>();
        r->mesh = "Box";
        auto m = std::make_shared<Material>(std::string(name) + " paint", kCover);
        // Without lighting the slab shows its plain colour, so pixels can be compared with kCover
        // directly.
        m->shader = MaterialShader::Unlit;
        r->setSharedMaterial(m);
        return g;
    }
    // The data folder's path and the file name are joined without a separator, so the capture
    // lands beside the folder, with "data" as the start of its name.
    std::filesystem::path Numbered(int n) const {
        return rig.root / ("dataUntitled_" + std::to_string(n) + "_" + std::to_string(kWidth) + "X" + std::to_string(kHeight) + ".png");
    }
    std::filesystem::path LevelImage() const { return rig.dataDir / "Resources" / "Level Images" / "Untitled_Frame.png"; }
};

TEST_F(CaptureOnScreen, SWritesAJpegOfTheDrawnScreenBesideTheDataFolder) {
    CaptureRig::MakeTool();
    Frames(1);
    CaptureRig::Press("s");
    Frames(1);
    Picture pic = Open(Numbered(2));
    EXPECT_TRUE(pic.jpeg) << "JPEG content under a .png name";
    ASSERT_EQ(pic.width, kWidth);
    ASSERT_EQ(pic.height, kHeight);
    // JPEG is lossy, hence the wider tolerance; the PNG test below compares without one.
    EXPECT_TRUE(Near(pic.At(kWidth / 2, kHeight / 2), kSky, 0.08f));
    EXPECT_EQ(rig.Count("screenshot store done"), 1);
    EXPECT_TRUE(rig.Warnings().empty());

    CaptureRig::Press("s");
    Frames(1);
    EXPECT_TRUE(Open(Numbered(3)).jpeg);
}

// The level images' folder does not exist yet: the first capture makes it.
TEST_F(CaptureOnScreen, TWritesAPngOfTheSceneWithoutTheTutorialCanvasAndBackground) {
    GameObject* canvas = Cover("Canvas Tutorial");
    // Moved behind the canvas slab, so hiding the canvas alone would still show green; sky appears
    // once both are hidden.
    Cover("Background")->transform()->setPosition({0, 0, 4});
    CaptureRig::MakeTool();
    Texture2D before = Draw();
    ASSERT_TRUE(Near(before.GetPixel(kWidth / 2, kHeight / 2), kCover)) << "the cover hides the sky";
    CaptureRig::Press("t");
    // The level image waits for two ends of frame, where a numbered capture needs one.
    Frames(2);
    Picture pic = Open(LevelImage());
    EXPECT_TRUE(pic.png);
    ASSERT_EQ(pic.width, kWidth);
    ASSERT_EQ(pic.height, kHeight);
    EXPECT_TRUE(Near(pic.At(kWidth / 2, kHeight / 2), kSky)) << "only the scene behind them";
    EXPECT_TRUE(Near(pic.At(2, 2), kSky));
    EXPECT_FALSE(canvas->activeSelf());
    EXPECT_EQ(rig.Count("screenshot done"), 1);
}

// A file stands where the level images' folder would be made.
TEST_F(CaptureOnScreen, WithoutTheFolderOfLevelImagesOneWarningNamesThePathAndPlayGoesOn) {
    std::filesystem::create_directories(rig.dataDir);
    // A plain file named Resources makes it impossible to create the folder below it. The
    // temporary stream closes at the end of this statement, before the tool runs.
    std::ofstream(rig.dataDir / "Resources") << "not a folder";
    CaptureRig::MakeTool();
    Frames(1);
    CaptureRig::Press("t");
    Frames(3);
    std::vector<std::string> warnings = rig.Warnings();
    ASSERT_EQ(warnings.size(), 2u);  // the start line, then the failure
    EXPECT_EQ(warnings[0], "starting to take screenshot LEVELS");
    // Searching back from position 0 can match at the very start and nowhere else, so this tests
    // for a prefix and leaves the system's error text open.
    EXPECT_EQ(warnings[1].rfind(LevelImage().string() + ":", 0), 0u) << warnings[1];
    EXPECT_FALSE(std::filesystem::is_directory(LevelImage().parent_path()));
    EXPECT_EQ(rig.Count("screenshot done"), 0);
    CaptureRig::Press("s");
    Frames(1);
    // Number 2 is still the first one given out: the failed level image did not use up the
    // counter.
    EXPECT_TRUE(Open(Numbered(2)).jpeg) << "the tool still works";
}

TEST_F(CaptureOnScreen, CapturesAreWrittenWhilePausedAndReplaceFilesOfTheSameName) {
    // The folder has to exist before the old file can be put in it.
    rig.LevelImageFolder();
    { std::ofstream(LevelImage()) << "old"; }
    CaptureRig::MakeTool();
    Frames(1);
    CaptureRig::Press("space");
    Frames(1);
    ASSERT_EQ(Time::timeScale(), 0.0f);
    CaptureRig::Press("t");
    Frames(2);
    CaptureRig::Press("s");
    Frames(1);
    // The old content is three bytes, too short for Open to report any format, so a PNG here
    // proves the file was replaced.
    EXPECT_TRUE(Open(LevelImage()).png);
    EXPECT_TRUE(Open(Numbered(2)).jpeg);
    EXPECT_EQ(Time::timeScale(), 0.0f);
}
