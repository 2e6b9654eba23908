// Capture images: reading the screen into an image (with clipping), and the PNG and JPEG bytes.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <stb_image.h>

#include "engine/all/EngineSystems.h"
#include "engine/platform/Input.h"
#include "engine/render/ScreenCapture.h"

namespace {
// Unpacks an encoded image into rows from the top down with the requested number of bytes per
// pixel, whatever the file itself stores. The pixels are copied so that stb's buffer can be freed
// here, and a failed decode gives an empty vector.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& bytes, int& w, int& h, int channels) {
    int n = 0;
    unsigned char* p = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, channels);
    if (!p) return {};
    std::vector<uint8_t> out(p, p + static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels));
    stbi_image_free(p);
    return out;
}

TEST(Texture2D, PngKeepsEveryPixelWithTheBottomRowLast) {
    Texture2D t(3, 2);
    EXPECT_STREQ(t.formatName(), "RGB24");
    t.SetPixel(0, 0, Color::red());    // bottom left
    t.SetPixel(2, 1, Color::blue());   // top right
    std::vector<uint8_t> png = t.EncodeToPNG();
    // Fatal, since the next check indexes the bytes; a PNG signature alone takes 8.
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(png[1], 'P');
    int w = 0, h = 0;
    auto px = Decode(png, w, h, 3);
    // The offsets below assume rows of 3 pixels, so a wrong size has to stop the test here.
    ASSERT_EQ(w, 3);
    ASSERT_EQ(h, 2);
    // The file's first row is the top of the image.
    EXPECT_EQ(px[(0 * 3 + 2) * 3 + 2], 255) << "top right is blue";
    // Row 1, column 0, red: (1 * 3 + 0) * 3 + 0 = byte 9 of 18. SetPixel counts rows from the
    // bottom, so its y = 0 is the file's last row.
    EXPECT_EQ(px[(1 * 3 + 0) * 3 + 0], 255) << "bottom left is red";
    EXPECT_EQ(t.GetPixel(2, 1), Color::blue());
    EXPECT_EQ(t.GetPixel(9, 9), Color::clear()) << "outside the image";
}

TEST(Texture2D, JpegIsAJpegOfTheSameSize) {
    Texture2D t(16, 8, TextureFormat::RGBA32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) t.SetPixel(x, y, Color(0.2f, 0.6f, 0.9f));
    std::vector<uint8_t> jpg = t.EncodeToJPG();
    ASSERT_GE(jpg.size(), 4u);
    // FF D8 is the marker that starts a JPEG stream.
    EXPECT_EQ(jpg[0], 0xFF);
    EXPECT_EQ(jpg[1], 0xD8);
    int w = 0, h = 0;
    auto px = Decode(jpg, w, h, 3);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    ASSERT_FALSE(px.empty());
    // Byte 1 is the first pixel's green, 0.6 * 255 = 153. The image is one flat colour, which
    // keeps the compression loss within the tolerance.
    EXPECT_NEAR(px[1], 153, 6) << "lossy, but close";
    EXPECT_TRUE(Texture2D(0, 0).EncodeToJPG().empty()) << "an empty image has no bytes";
}

TEST(Texture2D, WithoutARendererTheScreenReadsBlackAndOnlyWhereItOverlaps) {
    InstallEngineSystems();
    Input::SetScreenSize(8, 8);
    // Starting white tells pixels the read left alone from those it filled with black.
    Texture2D t(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) t.SetPixel(x, y, Color::white());
    // A rectangle hanging over the screen's right edge, into the image at (2, 2).
    t.ReadPixels(6, 0, 4, 4, 2, 2);
    // The rectangle covers columns 6 to 9, of which the screen has 6 and 7. They land in image
    // columns 2 and 3, and rows 0 and 1 in image rows 2 and 3, so four pixels change.
    EXPECT_EQ(t.GetPixel(2, 2), Color::black()) << "screen (6, 0)";
    EXPECT_EQ(t.GetPixel(3, 3), Color::black()) << "screen (7, 1)";
    EXPECT_EQ(t.GetPixel(1, 2), Color::white()) << "left of the destination";
    EXPECT_EQ(t.GetPixel(2, 1), Color::white()) << "below the destination";
    t.ReadPixels(-100, -100, 10, 10, 0, 0);  // entirely off screen: nothing changes
    EXPECT_EQ(t.GetPixel(0, 0), Color::white());
    EXPECT_EQ(ScreenCapture::CaptureScreen().width(), 0) << "no renderer, no screen to capture";
}

TEST(ScreenCapture, SavesPngOrJpegByTheFileExtension) {
    auto dir = std::filesystem::temp_directory_path();
    Texture2D t(4, 4);
    // The upper-case ending also checks that the extension's case does not matter.
    std::string png = (dir / "timberyard-capture-test.PNG").string(), jpg = (dir / "timberyard-capture-test.jpeg").string();
    ASSERT_TRUE(ScreenCapture::SaveImage(t, png));
    ASSERT_TRUE(ScreenCapture::SaveImage(t, jpg));
    // Reads the whole file; at() below then throws on a file too short instead of reading past its
    // end.
    auto head = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(head(png).at(1), 'P');
    EXPECT_EQ(head(jpg).at(0), 0xFF);
    std::string error;
    EXPECT_FALSE(ScreenCapture::SaveImage(t, "/nonexistent-dir/x.png", &error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
    // In the last name the dot belongs to the folder, so it does not count as an extension.
    for (const char* other : {"x.bmp", "x", "shots.d/x"}) {
        const std::string path = (dir / other).string();
        EXPECT_FALSE(ScreenCapture::SaveImage(t, path, &error)) << other;
        EXPECT_FALSE(std::filesystem::exists(path)) << other << ": nothing is written under a name that would mislead";
    }
    std::filesystem::remove(png);
    std::filesystem::remove(jpg);
}

// An image written over an old one on a full disk (a file-size limit here) leaves the old one
// whole; a FIFO or a folder under the name is refused, not written into or replaced.
TEST(ScreenCapture, AnImageThatCannotBeWrittenWholeLeavesTheOldOneAndOnlyReplacesFiles) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("timberyard-capture-full-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "folder.png");
    const std::string png = (dir / "old.png").string();
    // The temporary stream closes at the end of this statement, so the old contents are in the
    // file before the size limit drops.
    std::ofstream(png) << "the old image";
    Texture2D big(512, 512);
    // Varied bytes compress badly, which keeps the PNG above the 4096-byte limit set below.
    for (size_t i = 0; i < big.pixels().size(); ++i) big.pixels()[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    struct rlimit old {};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error instead.
    auto* oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Lowering the soft limit alone lets the process raise it again afterwards without privileges.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    // The result is kept and checked later, so that the limit and the signal handler are restored
    // before anything can leave the test.
    const bool written = ScreenCapture::SaveImage(big, png, &error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find(png), std::string::npos) << error;
    std::ifstream in(png);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "the old image");

    ASSERT_EQ(::mkfifo((dir / "fifo.png").c_str(), 0600), 0);
    // Nothing reads the FIFO, so an ordinary open for writing would block; the refusal has to come
    // before that.
    for (const char* name : {"fifo.png", "folder.png"}) {
        EXPECT_FALSE(ScreenCapture::SaveImage(big, (dir / name).string(), &error)) << name;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo.png"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.png"));
    std::filesystem::remove_all(dir);
}
}  // namespace
