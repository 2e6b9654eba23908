/*
 * Moves pixels between the renderer's back buffer, an in-memory image and image files. Images hold
 * tightly packed RGB or RGBA bytes with the bottom row first, the order the back buffer is read
 * in, so reads need no flip and only encoding reverses the rows. A capture yields an image, the
 * path's extension picks the encoder, and the encoded bytes go to disk in one atomic write. An
 * empty image stands for nothing captured and an empty byte vector for nothing encoded, which is
 * how saving learns that there is nothing to write.
 */
#include "engine/render/ScreenCapture.h"

#include "engine/platform/AtomicFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include <stb_image_write.h>

#include "engine/platform/Input.h"
#include "engine/render/RenderSystem.h"

Texture2D::Texture2D(int width, int height, TextureFormat format)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format) {
    // Relies on format_ being set already, since channels() scales the size. The zero fill makes a
    // new image black, and the loop below makes RGBA ones opaque.
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * static_cast<size_t>(channels()), 0);
    if (format_ == TextureFormat::RGBA32)
        for (size_t i = 3; i < pixels_.size(); i += 4) pixels_[i] = 255;
}

// Copies a rectangle of the game's view into this image at (destX, destY). Pixels of the image
// outside the clipped rectangle keep their old values.
void Texture2D::ReadPixels(int x, int y, int w, int h, int destX, int destY) {
    RenderSystem* r = RenderSystem::Active();
    const int screenW = r ? r->viewportWidth() : Input::screenWidth();
    const int screenH = r ? r->viewportHeight() : Input::screenHeight();
    // Clip the rectangle to the screen and to this image.
    int x0 = std::max({x, 0, x - destX}), y0 = std::max({y, 0, y - destY});
    // Each bound is kept in screen coordinates. With x = -10, w = 100, destX = 0, an 80 wide
    // screen and a 64 wide image, x0 is 0 and x1 is min(90, 80, 54) = 54; the copy then starts at
    // column 10 and ends exactly at 64.
    int x1 = std::min({x + w, screenW, x + (width_ - destX)}), y1 = std::min({y + h, screenH, y + (height_ - destY)});
    if (x1 <= x0 || y1 <= y0) return;
    const int cw = x1 - x0, ch = y1 - y0, n = channels();
    // Without a renderer the block stays black, with alpha set to 255 for RGBA.
    std::vector<uint8_t> block(static_cast<size_t>(cw) * static_cast<size_t>(ch) * static_cast<size_t>(n), 0);
    if (r) r->ReadPixels(x0, y0, cw, ch, n == 4, block.data());
    else if (n == 4)
        for (size_t i = 3; i < block.size(); i += 4) block[i] = 255;
    for (int row = 0; row < ch; ++row) {
        const int dy = destY + (y0 - y) + row, dx = destX + (x0 - x);
        std::copy_n(block.begin() + static_cast<long>(row) * cw * n, cw * n,
                    pixels_.begin() + (static_cast<long>(dy) * width_ + dx) * n);
    }
}

Color Texture2D::GetPixel(int x, int y) const {
    // Coordinates outside the image give the clear colour instead of wrapping or clamping to the
    // edge.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
                                static_cast<size_t>(channels())];
    return Color::FromBytes(p[0], p[1], p[2], channels() == 4 ? p[3] : 255);
}

void Texture2D::SetPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = &pixels_[(static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)) *
                          static_cast<size_t>(channels())];
    // Clamping comes first because converting an out-of-range float to a byte is undefined; adding
    // 0.5 rounds to nearest, so 0.5 becomes 128.
    auto b = [](float v) { return static_cast<uint8_t>(Mathf::Clamp01(v) * 255.0f + 0.5f); };
    p[0] = b(c.r);
    p[1] = b(c.g);
    p[2] = b(c.b);
    if (channels() == 4) p[3] = b(c.a);
}

namespace {
// stb may hand over the encoded data in several pieces, so each is added to the end.
void Append(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// Files store the top row first; the image keeps the bottom row first.
std::vector<uint8_t> TopDown(const Texture2D& t) {
    const size_t row = static_cast<size_t>(t.width()) * static_cast<size_t>(t.channels());
    std::vector<uint8_t> out(t.pixels().size());
    for (int y = 0; y < t.height(); ++y)
        std::copy_n(t.pixels().begin() + static_cast<long>(static_cast<size_t>(y) * row), row,
                    out.begin() + static_cast<long>(static_cast<size_t>(t.height() - 1 - y) * row));
    return out;
}
}  // namespace

std::vector<uint8_t> Texture2D::EncodeToPNG() const {
    std::vector<uint8_t> out;
    if (width_ == 0 || height_ == 0) return out;
    std::vector<uint8_t> rows = TopDown(*this);
    stbi_write_png_to_func(Append, &out, width_, height_, channels(), rows.data(), width_ * channels());
    return out;
}

std::vector<uint8_t> Texture2D::EncodeToJPG(int quality) const {
    std::vector<uint8_t> out;
    if (width_ == 0 || height_ == 0) return out;
    std::vector<uint8_t> rows = TopDown(*this);
    // stb takes a quality of 0 as its own default, so the clamp turns it into 1. JPEG has no
    // alpha; a fourth channel is dropped.
    stbi_write_jpg_to_func(Append, &out, width_, height_, channels(), rows.data(), std::clamp(quality, 1, 100));
    return out;
}

Texture2D ScreenCapture::CaptureScreen() {
    RenderSystem* r = RenderSystem::Active();
    if (!r) return Texture2D(0, 0);
    // The whole window: a landscape one's dressed sides as well as the game's column.
    const int w = r->outputWidth(), h = r->outputHeight();
    Texture2D t(w, h);
    // Asks for three bytes a pixel, so the image must have been made with three channels.
    r->ReadOutputPixels(0, 0, w, h, false, t.pixels().data());
    return t;
}

namespace {
std::string LowerExtension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: "shots.v2/frame" has no extension, while
    // "a/B.PNG" gives ".png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}
}  // namespace

bool ScreenCapture::IsImagePath(const std::string& path) {
    const std::string ext = LowerExtension(path);
    return ext == ".png" || ext == ".jpg" || ext == ".jpeg";
}

bool ScreenCapture::SaveImage(const Texture2D& image, const std::string& path, std::string* error) {
    // The format follows the name: a .bmp holding JPEG bytes would only mislead.
    if (!IsImagePath(path)) {
        if (error) *error = path + ": the name must end in .png, .jpg or .jpeg";
        return false;
    }
    // The name check above leaves only .jpg and .jpeg for the second branch.
    std::vector<uint8_t> bytes = LowerExtension(path) == ".png" ? image.EncodeToPNG() : image.EncodeToJPG();
    if (bytes.empty()) {
        if (error) *error = path + ": there is no image to write";
        return false;
    }
    // As the saves are written: a full disk keeps the old image whole, and only a regular file
    // (or nothing) is replaced, never a device or a FIFO that happens to carry the name.
    AtomicWriteOptions how;
    how.onlyOverRegularFile = true;
    FileStatus st = WriteFileAtomically(path, bytes, how);
    if (!st) {
        if (error) *error = st.error;
        return false;
    }
    return true;
}
