/*
 * Starts a session in a temporary data folder, opens a hidden window and draws a level's variants
 * one at a time into a single image. RunPreview shows one variant, poses the main camera with
 * LookDown or LookFrom, then its tile step draws a frame and copies it into the sheet, where
 * DrawLabel writes over it. These steps share the camera and its field of view, so the pose has to
 * be set just before each tile. The renderer must join the engine before the first frames run, and
 * leave it before the window closes.
 */
#include "app/Preview.h"

#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdlib>

#include "app/Session.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraRig.h"
#include "engine/render/Font.h"
#include "engine/render/GameWindow.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/VirtualCamera.h"
#include "engine/ui/Canvas.h"
#include "game/flow/GameManager.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRowsPerBlock = 9;
constexpr int kGap = 4;

// A null transform gives an empty list, which is how a level without phase two ends up with no
// tiles in the last two columns.
std::vector<GameObject*> Children(Transform* t) {
    std::vector<GameObject*> out;
    if (t)
        for (int i = 0; i < t->childCount(); ++i) out.push_back(t->GetChild(i)->gameObject());
    return out;
}

void ShowOnly(const std::vector<GameObject*>& variants, int index) {
    for (int i = 0; i < static_cast<int>(variants.size()); ++i) variants[i]->SetActive(i == index);
}

// Looking straight down on a point, from high enough to take in `span` metres along z.
void LookDown(Camera& cam, Vector3 at, float span) {
    // Half the span over the tangent of half the field of view is the distance at which the span
    // fills the picture's height: at 60 degrees and a span of 26, 13 / 0.577, about 22.5 metres
    // above the point. The field of view is read here, so it must be set before the call.
    const float height = span * 0.5f / std::tan(cam.fieldOfView * 0.5f * 3.14159265f / 180.0f) + at.y;
    cam.transform()->setPosition(Vector3(at.x, height, at.z));
    cam.transform()->setRotation(Quaternion::Euler(90, 0, 0));
}

// Where the player's view stands in that phase: the phase's virtual camera, as placed (with its
// follow and look-at targets) when the level starts.
void LookFrom(Camera& cam, const GameObject* virtualCamera, float fallbackFov) {
    // Set before the early return, so that a missing camera object does not leave the field of
    // view of an earlier tile.
    cam.fieldOfView = fallbackFov;
    if (!virtualCamera) return;
    if (auto* v = virtualCamera->GetComponent<VirtualCamera>()) {
        const CameraPose pose = v->UpdateCameraState(0.0f);
        cam.transform()->setPosition(pose.position);
        cam.transform()->setRotation(pose.rotation);
        cam.fieldOfView = pose.fieldOfView;
        return;
    }
    // Without a VirtualCamera component the object's own place and direction serve, with the
    // fallback field of view.
    cam.transform()->setPosition(virtualCamera->transform()->position());
    cam.transform()->setRotation(virtualCamera->transform()->rotation());
}

// Writes `text` into the sheet with its top left corner at (x, top) in pixels from the sheet's top
// left, white on a dark band, `size` pixels high: each tile says which level, variant and view
// it is, so a sheet passed around still reads without the legend.
void DrawLabel(Texture2D& sheet, const Font* font, const std::string& text, int x, int top, float size) {
    if (!font) return;
    const TextLayout layout = font->Layout(text, size);
    const int pad = 3;
    const int w = static_cast<int>(layout.max.x - layout.min.x) + 2 * pad;
    const int h = static_cast<int>(font->ascent(size) - font->descent(size)) + 2 * pad;
    const int ch = sheet.channels();
    auto& px = sheet.pixels();
    // Moves the first three channels towards `value` by the fraction `a`: black at 0.7 takes 200
    // down to about 60. Pixels off the sheet are dropped, so a long label is cut at the edge
    // instead of writing outside the buffer.
    auto blend = [&](int ix, int iyTop, float a, uint8_t value) {
        const int iy = sheet.height() - 1 - iyTop;  // the sheet's rows run from the bottom
        if (ix < 0 || iy < 0 || ix >= sheet.width() || iy >= sheet.height()) return;
        uint8_t* p = &px[(static_cast<size_t>(iy) * sheet.width() + ix) * ch];
        for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] + (value - p[c]) * a);
    };
    for (int yy = 0; yy < h; ++yy)
        for (int xx = 0; xx < w; ++xx) blend(x + xx, top + yy, 0.7f, 0);
    const float baseline = static_cast<float>(top + pad) + font->ascent(size);
    const int aw = font->atlasWidth(), ah = font->atlasHeight();
    for (const GlyphQuad& q : layout.quads) {
        // Quads have y growing upwards from the baseline while rows grow downwards, so the signs
        // turn and the two ends swap: a glyph from -2 to 9 covers rows -9 to 1. Rounding outwards
        // keeps partly covered pixels in the loop.
        const int x0 = static_cast<int>(std::floor(q.min.x)), x1 = static_cast<int>(std::ceil(q.max.x));
        const int y0 = static_cast<int>(std::floor(-q.max.y)), y1 = static_cast<int>(std::ceil(-q.min.y));
        for (int yy = y0; yy < y1; ++yy)
            for (int xx = x0; xx < x1; ++xx) {
                // Where the pixel's centre lies within the quad, from 0 to 1. The lower bound on
                // the divisor avoids dividing by zero for a quad without width.
                const float fx = (xx + 0.5f - q.min.x) / std::max(1e-3f, q.max.x - q.min.x);
                const float fy = (-(yy + 0.5f) - q.min.y) / std::max(1e-3f, q.max.y - q.min.y);
                // The outward rounding also takes in pixels whose centres fall outside the quad;
                // those would sample a neighbouring part of the atlas.
                if (fx < 0 || fx > 1 || fy < 0 || fy > 1) continue;
                // Nearest texel, without filtering. With fx and uvMax.x both 1 the product equals
                // the atlas width, one past the last column, hence the clamp.
                const int u = std::clamp(static_cast<int>((q.uvMin.x + fx * (q.uvMax.x - q.uvMin.x)) * aw), 0, aw - 1);
                const int v = std::clamp(static_cast<int>((q.uvMin.y + fy * (q.uvMax.y - q.uvMin.y)) * ah), 0, ah - 1);
                const float a = font->atlas()[static_cast<size_t>(v) * aw + u] / 255.0f;
                if (a > 0) blend(x + pad + xx - static_cast<int>(layout.min.x), static_cast<int>(baseline) + yy, a, 255);
            }
    }
}

}  // namespace

// Returns 0 when the sheet is written, 2 when the temporary folder or the session cannot be set
// up, and 1 when the window, the renderer, the level or the saving fails. Once the renderer has
// joined the engine, failures only set `code`, so that the teardown at the end still runs.
int RunPreview(const PreviewOptions& o) {
    const auto started = std::chrono::steady_clock::now();
    // A data folder made fresh for this preview (nobody else's files in it), removed at the end.
    std::string made = (fs::temp_directory_path() / "timberyard-preview-XXXXXX").string();
    if (!::mkdtemp(made.data())) {
        std::fprintf(stderr, "timberyard preview: no temporary folder: %s\n", std::strerror(errno));
        return 2;
    }
    const fs::path data = made;
    // Declared before the session, so it is destroyed after it, on the early returns too. The
    // error_code form keeps a failed removal from throwing out of the destructor.
    struct RemoveAtEnd {
        fs::path dir;
        ~RemoveAtEnd() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } removeAtEnd{data};
    Session session;
    RunOptions run;
    run.scene = o.scene;
    run.contentDir = o.contentDir;
    run.dataDir = data.string();
    run.seed = 1;
    run.screenWidth = o.tileWidth;
    run.screenHeight = o.tileHeight;
    if (std::string err = session.Setup(run); !err.empty()) {
        std::fprintf(stderr, "timberyard preview: %s\n", err.c_str());
        return 2;
    }
    GameWindow window;
    WindowDesc desc;
    desc.width = o.tileWidth;
    desc.height = o.tileHeight;
    desc.hidden = true;
    desc.vsync = false;
    desc.resizable = false;
    std::string error;
    if (!window.Open(desc, &error)) {
        std::fprintf(stderr, "timberyard preview: cannot open a window: %s (a display is needed; xvfb-run will do)\n",
                     error.c_str());
        return 1;
    }
    std::shared_ptr<RenderSystem> renderer = RenderSystem::Create(&error);
    if (!renderer) {
        std::fprintf(stderr, "timberyard preview: the renderer could not start: %s\n", error.c_str());
        return 1;
    }
    Engine::Get().AddSystem(renderer);
    // The level's first frames: the scene is loaded and its flow has laid out a variant.
    for (int i = 0; i < 4; ++i) Engine::Get().Frame(1.0 / 60.0);

    int code = 0;
    GameManager* gm = GameManager::sharedInstance.get();
    Camera* cam = Camera::main();
    GameObject* phase1 = GameObject::FindWithTag("LevelPhase1");
    GameObject* phase2 = GameObject::FindWithTag("LevelPhase2");
    if (SceneManager::activeSceneName() != o.scene || !cam || !phase1) {
        std::fprintf(stderr, "timberyard preview: '%s' is not a level with phase-one variants (tagged LevelPhase1)\n",
                     o.scene.c_str());
        code = 1;
    } else {
        const std::vector<GameObject*> one = Children(phase1->transform());
        const std::vector<GameObject*> two = Children(phase2 ? phase2->transform() : nullptr);
        // The screens of the game would cover the view: off while drawing.
        for (Transform* t : SceneManager::activeScene()->rootObjects())
            for (Canvas* c : t->gameObject()->GetComponentsInChildren<Canvas>()) c->gameObject()->SetActive(false);
        if (auto* rig = cam->gameObject()->GetComponent<CameraRig>()) rig->setEnabled(false);
        Engine::Get().Frame(0.0);  // the switches take effect

        const int rows = static_cast<int>(std::max(one.size(), two.size()));
        // Rounds up: 9 rows make 17 / 9 = 1 block, 10 rows make 18 / 9 = 2.
        const int blocks = (rows + kRowsPerBlock - 1) / kRowsPerBlock;
        const int rowsShown = std::min(rows, kRowsPerBlock);
        const int tw = o.tileWidth, th = o.tileHeight;
        // Blocks are four gaps apart, so the step from one to the next is 4 * tw + 7 * kGap, as
        // the tile step uses. With 180-pixel tiles the second block starts at 748 and two blocks
        // are 1480 wide.
        Texture2D sheet(blocks * (4 * tw + 3 * kGap) + (blocks - 1) * 4 * kGap, rowsShown * th + (rowsShown - 1) * kGap);
        for (auto& b : sheet.pixels()) b = 24;
        const std::shared_ptr<Font> font = Font::Default();
        static const char* const kViews[] = {"track, above", "track, camera", "item, above", "item, camera"};
        // Draws through the renderer directly, not through Engine::Frame, so the engine does not
        // step between tiles. The variant must already be shown and the camera posed.
        auto tile = [&](int index, int column) {
            renderer->SetViewport(tw, th);
            renderer->DrawFrame();
            const int block = index / kRowsPerBlock, row = index % kRowsPerBlock;
            const int x = block * (4 * tw + 7 * kGap) + column * (tw + kGap);
            // With 320-pixel tiles and nine rows shown, row 0 lands 8 * 324 = 2592 pixels up from
            // the bottom, while `top` for its labels is 0.
            const int y = (rowsShown - 1 - row) * (th + kGap);  // rows from the top; pixels from the bottom
            sheet.ReadPixels(0, 0, tw, th, x, y);
            char label[96];
            std::snprintf(label, sizeof label, "%s v%02d", o.scene.c_str(), index);
            const int top = row * (th + kGap);
            DrawLabel(sheet, font.get(), label, x + 2, top + 2, 15.0f);
            DrawLabel(sheet, font.get(), kViews[column], x + 2, top + 24, 12.0f);
        };
        const GameObject* cam1 = gm ? gm->camPhase1.get() : nullptr;
        const GameObject* cam2 = gm ? gm->camPhase2.get() : nullptr;
        // Kept because LookFrom overwrites the camera's field of view, and the next LookDown works
        // out its height from it.
        const float fov = cam->fieldOfView;
        for (int i = 0; i < rows; ++i) {
            if (i < static_cast<int>(one.size())) {
                ShowOnly(one, i);
                cam->fieldOfView = fov;
                // Centred 10 metres along z from the variant's origin with a span of 26, the tile
                // shows z from -3 to 23 relative to it, measured at the origin's height.
                LookDown(*cam, one[i]->transform()->position() + Vector3(0, 0, 10), 26);
                tile(i, 0);
                LookFrom(*cam, cam1, fov);
                tile(i, 1);
            }
            if (i < static_cast<int>(two.size())) {
                ShowOnly(two, i);
                cam->fieldOfView = fov;
                LookDown(*cam, two[i]->transform()->position(), 10);
                tile(i, 2);
                LookFrom(*cam, cam2, fov);
                tile(i, 3);
            }
            std::printf("variant %2d: %-12s %s\n", i, i < static_cast<int>(one.size()) ? one[i]->name.c_str() : "-",
                        i < static_cast<int>(two.size()) ? two[i]->name.c_str() : "-");
        }
        cam->fieldOfView = fov;
        // A sheet is looked at once and thrown away: light compression writes it several times faster.
        const int level = stbi_write_png_compression_level;
        stbi_write_png_compression_level = 1;
        const bool saved = ScreenCapture::SaveImage(sheet, o.outFile, &error);
        stbi_write_png_compression_level = level;
        if (!saved) {
            std::fprintf(stderr, "timberyard preview: %s\n", error.c_str());
            code = 1;
        } else {
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            std::printf("%s: %d phase-one and %d phase-two variants, above and from the camera, in %.2f s\n",
                        o.outFile.c_str(), static_cast<int>(one.size()), static_cast<int>(two.size()), s);
        }
    }
    // The renderer is taken out of the engine and released while the window is still open; the
    // engine itself shuts down last.
    Engine::Get().RemoveSystem(renderer.get());
    renderer.reset();
    window.Close();
    Engine::Get().Shutdown();
    return code;
}
