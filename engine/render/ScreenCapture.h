// Screen captures: an image that reads the drawn frame's pixels, and PNG / JPEG encoders.
//
//   Texture2D shot(Input::screenWidth(), Input::screenHeight());
//   shot.ReadPixels(0, 0, shot.width(), shot.height(), 0, 0);   // after the frame is drawn
//   shot.Apply();
//   std::vector<uint8_t> png = shot.EncodeToPNG();
//
// Pixels have their origin at the bottom left, as the screen's. Reading the screen takes what the
// renderer drew this frame (read it from an end-of-frame routine); a run without a renderer
// (headless) has no screen, and reads black pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

enum class TextureFormat { RGB24, RGBA32 };

class Texture2D {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGB24);

    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    const char* formatName() const { return format_ == TextureFormat::RGB24 ? "RGB24" : "RGBA32"; }
    int channels() const { return format_ == TextureFormat::RGB24 ? 3 : 4; }

    // Copies the screen's rectangle (x, y, w, h) into this image at (destX, destY). The parts of
    // the rectangle outside the screen or the image are left as they were.
    void ReadPixels(int x, int y, int w, int h, int destX, int destY);
    // Kept for the usual capture sequence; the pixels are ready as soon as they are read.
    void Apply() {}

    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color c);
    // Rows from the bottom up, channels() bytes a pixel.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& pixels() { return pixels_; }

    std::vector<uint8_t> EncodeToPNG() const;
    std::vector<uint8_t> EncodeToJPG(int quality = 75) const;

private:
    int width_, height_;
    TextureFormat format_;
    std::vector<uint8_t> pixels_;
};

namespace ScreenCapture {
// The whole screen as drawn now (the renderer's viewport), or null-sized without a renderer.
Texture2D CaptureScreen();
// Whether the name ends in an extension SaveImage writes: .png, .jpg or .jpeg (any case).
bool IsImagePath(const std::string& path);
// Encodes by extension (.png as PNG, .jpg/.jpeg as JPEG) and writes the file; false with the
// reason, also for any other extension.
bool SaveImage(const Texture2D& image, const std::string& path, std::string* error = nullptr);
}  // namespace ScreenCapture
