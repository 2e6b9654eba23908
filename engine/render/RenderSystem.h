// RenderSystem: draws every frame with OpenGL 3.3 core, at frame step 7 (OnRender).
//
// Window runs make one on the window's GL context and add it to the engine; headless runs never
// make one, so nothing in a headless run touches GL. Game code never talks to it: it sets
// components (MeshRenderer, Material, LineRenderer, Camera, Skybox, Light, ParticleSystem,
// TextLabel) and the renderer draws what is live.
//
// A frame, in drawing order:
//   shadow map     (when switched on) the lit opaque meshes' depth from the sun, over the near
//                  part of the view
//   opaque meshes  instanced: one draw per mesh and shading for all renderers that share them,
//                  lit per pixel (sun in or out of shadow, sky/ground ambient, a rim of sky light)
//   sky            the Skybox gradient where nothing covers it (or the camera's background)
//   blob shadows   soft dark patches on the ground under BlobShadow objects
//   lines          camera-facing ribbons
//   transparent    see-through meshes, far to near
//   particles      camera-facing quads
//   world texts    TextLabels at their transforms, texts queued in world space, world hooks
//   overlay        screen-space texts and rectangles, overlay hooks (the UI canvas), no depth:
//                  in the order they were asked for, so a later one covers an earlier one
//
// Everything placed in the world (meshes, lines, particles, world texts) is drawn and depth
// tested before the overlay starts, so nothing in the world ever covers the screen's UI.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"

// One instance of a mesh as the GPU gets it: the rows of its world matrix and its colours
// (colour2 is the colour of cut faces on logs).
struct InstanceData {
    float row0[4], row1[4], row2[4];
    Color color;
    Color color2;
};

struct RenderBatch {
    int mesh = 0;     // index into Meshes::BuiltInNames()
    bool lit = true;
    bool transparent = false;  // blended, drawn after the sky in the order given
    std::vector<InstanceData> instances;
};

struct RenderStats {
    int drawCalls = 0;
    int instances = 0;  // mesh instances drawn (after culling)
    int culled = 0;     // mesh instances outside the view
    long triangles = 0;
    int particles = 0;
    int glyphs = 0;
};

enum class RenderStage {
    World,    // after every 3D surface, in world space (depth tested)
    Overlay,  // on top, in screen pixels (origin bottom left)
};

class RenderSystem : public EngineSystem {
public:
    // Sets up on the GL context that is current now. Null, with the reason, when it cannot.
    static std::shared_ptr<RenderSystem> Create(std::string* error = nullptr);
    ~RenderSystem() override;

    // The renderer drawing this run: the one in the engine's render slot, or null (headless runs,
    // tests without a window, a renderer made but not installed).
    static RenderSystem* Active();

    // The game's view, in pixels: what the cameras, the canvas and the pointer all measure.
    void SetViewport(int width, int height);
    int viewportWidth() const;
    int viewportHeight() const;
    // The window the view is drawn into. A window wider than the view shows it as a column at
    // `x` with dressed sides (planks, shaded towards the column); by default the view fills it.
    void SetOutput(int width, int height, int x);
    int outputWidth() const;
    int outputHeight() const;
    // Smooth edges by a post-process (a cheap FXAA-like pass over the world, before the canvas is
    // drawn): for a window that was refused multisampling. Off by default.
    void SetPostAntiAliasing(bool on);
    bool postAntiAliasing() const;

    SystemSlot slot() const override { return SystemSlot::Render; }
    void OnRender() override { DrawFrame(); }
    // Draws the current state of the scenes into the back buffer (also outside a frame: the
    // screenshot taken at exit draws the last state once more).
    void DrawFrame();
    const RenderStats& stats() const;

    // The sun's shadow map (off by default: a software rasteriser cannot afford it at 60 frames
    // a second, and blob shadows stand in for it; never on where the GL cannot draw depth).
    void SetShadows(bool on);
    bool shadows() const;

    // Shader programs are compiled as the frames first need them (the first frame only what it
    // draws, then one a frame while the rasteriser works). This compiles every one now: false,
    // with the reason, when one cannot be on this GL.
    bool CompileAllPrograms(std::string* error = nullptr);
    // How many programs are compiled so far.
    int programsCompiled() const;

    // Code that draws with the functions of TextDrawing.h at a stage, every frame.
    int AddHook(RenderStage stage, std::function<void()> hook);
    void RemoveHook(int id);

    // Reads the back buffer's pixels of the view (origin its bottom left), RGB or RGBA rows
    // bottom-up; ReadOutputPixels reads the whole window, sides and all.
    void ReadPixels(int x, int y, int width, int height, bool alpha, unsigned char* out);
    void ReadOutputPixels(int x, int y, int width, int height, bool alpha, unsigned char* out);

    // --- A frame's parts, for a program that draws frames of its own from them ---
    // The mesh batches of the last frame as drawn: the opaque ones, then the see-through ones.
    std::vector<RenderBatch> LastBatches() const;
    // Clears the back buffer and takes the main camera's view; false when there is no camera.
    bool BeginView();
    // Draws mesh batches from that view: opaque ones, or see-through ones blended over what is there.
    void DrawBatches(const std::vector<RenderBatch>& batches, bool seeThrough);
    // The sky, wherever nothing drawn covers it.
    void DrawSky();

    struct Impl;

private:
    friend struct RenderQueueAccess;
    RenderSystem();
    std::unique_ptr<Impl> impl_;
};
