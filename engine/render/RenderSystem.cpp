// The OpenGL renderer.
//
//   Shaders        the mesh, sky and sprite programs
//   GL helpers     compiling, buffers, textures
//   Impl           GPU state kept between frames
//   Gathering      what is live: mesh instances, lines, particles, labels
//   Frame          DrawFrame, stage by stage
//   Sprites        the batch behind lines, particles, texts and rectangles
//   Free functions TextDrawing.h
#include "engine/render/RenderSystem.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <typeinfo>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Font.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Skybox.h"
#include "engine/render/RenderLists.h"
#include "engine/render/TextDrawing.h"
#include "engine/render/TreeOrder.h"
#include "engine/render/UiDrawing.h"

// ---------------------------------------------------------------------------------------------
// Shaders
// ---------------------------------------------------------------------------------------------

namespace {

// Lighting: a directional sun (which the shadow map can hide), the sky/ground ambient, and a
// thin rim of sky light on the edges turning away from the camera, which keeps logs and trucks
// apart from the ground they stand on. Curved meshes (logs, cylinders, spheres) are lit per
// pixel; flat-faced ones (boxes, planes) get the same light at every pixel of a face, so theirs
// is worked out at the vertices: on a software rasteriser every value handed to the pixel stage
// costs its interpolation at every pixel, and the ground and the track are most of the screen.
// The program comes in builds (unlit; lit per vertex; lit per pixel; lit with shadows) rather
// than with branches, which such a rasteriser runs on both sides for every pixel.
const char* kMeshVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in float aPart;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iColor2;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;  // world to the shadow map's [0, 1] box
uniform vec3 uCameraPos;
uniform vec3 uCameraForward;
uniform vec2 uFogRange;     // start, end (world units)
uniform vec3 uLightDir;     // the way the light travels
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
out vec4 vColor;
// xy: on cut faces of logs the point on the unit disc, elsewhere far outside it; z: the fog.
out vec3 vRingFog;
#if PIXEL
out vec3 vNormal;
#endif
#if SHADOWS
out vec3 vShadow;
#endif
LIGHTING
void main() {
    vec4 p = vec4(aPos, 1.0);
    vec3 w = vec3(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p));
    vColor = mix(iColor, iColor2, aPart);
#if LIT
    // Columns of the rotation-and-scale part; dividing by the squared scale per axis gives
    // the inverse-transpose for rotation-and-scale matrices without inverting anything.
    vec3 c0 = vec3(iRow0.x, iRow1.x, iRow2.x);
    vec3 c1 = vec3(iRow0.y, iRow1.y, iRow2.y);
    vec3 c2 = vec3(iRow0.z, iRow1.z, iRow2.z);
    vec3 s2 = max(vec3(dot(c0, c0), dot(c1, c1), dot(c2, c2)), vec3(1e-8));
    vec3 m = aNormal / s2;
    vec3 n = normalize(c0 * m.x + c1 * m.y + c2 * m.z);
#if PIXEL
    vNormal = n;
#else
    vColor.rgb = Lit(vColor.rgb, n, max(dot(n, -uLightDir), 0.0));
#endif
#endif
#if SHADOWS
    // Looked up a little off the surface, along its normal: no speckles on faces the sun grazes.
    vShadow = (uShadowMatrix * vec4(w + n * 0.04, 1.0)).xyz;
#endif
    float depth = dot(w - uCameraPos, uCameraForward);
    float fog = clamp((depth - uFogRange.x) / max(uFogRange.y - uFogRange.x, 1.0), 0.0, 1.0) * 0.65;
    vRingFog = vec3(aPart > 0.5 ? aUV : vec2(4.0), fog);
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// The light on a surface of colour `color` and unit normal `n` that gets `sun` of the sun.
const char* kLighting = R"(
vec3 Lit(vec3 color, vec3 n, float sun) {
    vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
    // The rim from the camera's heading rather than the ray to each point: the same light on the
    // edges for nothing more to hand on.
    float edge = 1.0 - abs(dot(n, uCameraForward));
    float rim = edge * edge * edge * 0.35;
    return color * (ambient + uLightColor * sun) + uAmbientSky * rim * (0.4 + 0.6 * sun);
}
)";

// Linked with kMeshVS under the same defines, so the inputs here must match that shader's outputs
// build by build. Without PIXEL, vColor arrives with its final light and just the rings and fog
// are added; with PIXEL, Lit runs here, after the rings. Fog is mixed in last so that it covers
// light and shadow alike. Vertices off the cut faces carry (4, 4), whose length of about 5.7 fails
// the r < 2 test.
const char* kMeshFS = R"(
in vec4 vColor;
in vec3 vRingFog;
#if PIXEL
in vec3 vNormal;
#endif
#if SHADOWS
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;  // one texel of the shadow map, in its uv
uniform float uShadowStrength;  // how much of the sun a shadow takes away
#endif
uniform vec3 uCameraForward;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
out vec4 fragColor;
LIGHTING
#if SHADOWS
float Sunlit() {
    // One bilinear lookup of the compared depth: four texels weighed, an edge a texel soft.
    float lit = texture(uShadowMap, vShadow);
    // Faded out towards the edges of the box the map covers, so its end never shows as a line.
    vec2 edge = min(vShadow.xy, 1.0 - vShadow.xy);
    float fade = clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0) * step(vShadow.z, 1.0);
    return 1.0 - fade * uShadowStrength * (1.0 - lit);
}
#endif

void main() {
    vec3 color = vColor.rgb;
    float r = length(vRingFog.xy);
    if (r < 2.0) {
        // Cut face of a log: growth rings, and a band of bark at the rim (whole triangles take
        // this path or not).
        color *= mix(0.84, 1.0, 0.5 + 0.5 * cos(r * 34.0)) * mix(1.0, 0.55, smoothstep(0.86, 0.9, r));
    }
#if PIXEL
    // Not renormalised: between the vertices of these coarse meshes an interpolated unit normal
    // is at most a few hundredths short, which no eye sees.
    float sun = max(dot(vNormal, -uLightDir), 0.0);
#if SHADOWS
    sun *= Sunlit();
#endif
    color = Lit(color, vNormal, sun);
#endif
    fragColor = vec4(mix(color, uFogColor, vRingFog.z), vColor.a);
}
)";

// The shadow map: depth only, from the sun.
const char* kDepthVS = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iRow0;
layout(location = 5) in vec4 iRow1;
layout(location = 6) in vec4 iRow2;
uniform mat4 uLightViewProj;
void main() {
    vec4 p = vec4(aPos, 1.0);
    gl_Position = uLightViewProj * vec4(dot(iRow0, p), dot(iRow1, p), dot(iRow2, p), 1.0);
}
)";

// No output is declared: the shadow framebuffer has no colour target, and GL writes the depth by
// itself.
const char* kDepthFS = R"(#version 330 core
void main() {}
)";

// Drawn after the opaque surfaces, at the far plane: only the pixels nothing covers pay for it.
const char* kSkyVS = R"(#version 330 core
uniform mat4 uInvViewProj;
noperspective out vec4 vNear;
noperspective out vec4 vFar;
void main() {
    // One triangle that covers the screen.
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNear = uInvViewProj * vec4(p, -1.0, 1.0);
    vFar = uInvViewProj * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view ray runs from the near point to the far point of the pixel. The division by w is left
// to this stage because the undivided values are the ones that vary linearly over the screen. The
// blend covers dir.y from -0.05 to 0.65: at 0.3, t is (0.3 + 0.05) / 0.7 = 0.5, an even mix of
// both colours.
const char* kSkyFS = R"(#version 330 core
noperspective in vec4 vNear;
noperspective in vec4 vFar;
uniform vec3 uTop;
uniform vec3 uHorizon;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vFar.xyz / vFar.w - vNear.xyz / vNear.w);
    float t = smoothstep(-0.05, 0.65, dir.y);
    fragColor = vec4(mix(uHorizon, uTop, t), 1.0);
}
)";

// Edges smoothed after the fact, in the manner of FXAA at its cheapest: where the brightness of a
// pixel and its four neighbours spans an edge, the pixel takes up to half of the two neighbours
// across that edge. Five unfiltered taps and no second round: on a software rasteriser the pass
// costs little more than copying the frame (bench_render's fxaa rows), where the full FXAA cost
// twice that. Brightness is the green channel, as FXAA itself allows: the eye reads edges mostly
// through green, and the weighted sum cost a tenth of the pass.
const char* kPostVS = R"(#version 330 core
out vec2 vUV;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vUV = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kFxaaFS = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTex;
uniform int uOrigin;  // the column's left edge in the window: the texture starts there
out vec4 fragColor;
float Luma(vec3 c) { return c.g; }
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy) - ivec2(uOrigin, 0);
    vec3 m = texelFetch(uTex, p, 0).rgb;
    vec3 n = texelFetch(uTex, p + ivec2(0, 1), 0).rgb;
    vec3 s = texelFetch(uTex, p - ivec2(0, 1), 0).rgb;
    vec3 e = texelFetch(uTex, p + ivec2(1, 0), 0).rgb;
    vec3 w = texelFetch(uTex, p - ivec2(1, 0), 0).rgb;
    float lM = Luma(m), lN = Luma(n), lS = Luma(s), lE = Luma(e), lW = Luma(w);
    float lMin = min(lM, min(min(lN, lS), min(lE, lW)));
    float lMax = max(lM, max(max(lN, lS), max(lE, lW)));
    float range = lMax - lMin;
    // Across a horizontal edge the pixel takes some of its neighbours above and below, across
    // an upright one some of those beside it, as much as the edge is sharp.
    float across = abs(lN + lS - 2.0 * lM), along = abs(lE + lW - 2.0 * lM);
    vec3 pair = across >= along ? (n + s) * 0.5 : (e + w) * 0.5;
    float k = clamp((range - max(0.0312, lMax * 0.125)) * 3.0, 0.0, 0.5);
    fragColor = vec4(mix(m, pair, k), 1.0);
}
)";

// The sides of a window wider than the game's column: upright planks, darker towards the column
// as if it stood in front of them.
const char* kSidesFS = R"(#version 330 core
in vec2 vUV;
uniform vec2 uColumn;  // the column's left and right edges, window pixels
out vec4 fragColor;
void main() {
    float x = gl_FragCoord.x;
    float plank = floor(x / 64.0);
    float across = fract(x / 64.0);
    vec3 wood = mix(vec3(0.45, 0.30, 0.18), vec3(0.39, 0.26, 0.15), mod(plank, 2.0));
    wood *= 0.93 + 0.07 * sin(gl_FragCoord.y * 0.045 + plank * 2.3 + 3.0 * sin(gl_FragCoord.y * 0.011 + plank));
    if (across < 0.05 || across > 0.97) wood *= 0.55;
    float d = min(abs(x - uColumn.x), abs(x - uColumn.y));
    wood *= 1.0 - 0.55 * exp(-d / 28.0);
    fragColor = vec4(wood, 1.0);
}
)";

// Carries no #version line; Init puts one in front. Positions arrive in world units or in screen
// pixels, and uMatrix takes either to clip space, so one vertex layout serves both passes.
const char* kSpriteVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPos, 1.0);
}
)";

// Built twice: with the discard (lines and texts, which may write depth) and without, for
// blended patches that write no depth (blob shadows, particles): a shader that may discard
// loses the early depth test, and a software rasteriser then shades every hidden pixel.
const char* kSpriteFS = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uAlphaOnly;  // font atlas: coverage in the red channel
out vec4 fragColor;
void main() {
#if BLOB
    // A soft patch worked out rather than looked up: a texture fetch per pixel is the dearest
    // thing a software rasteriser does, and blob shadows cover many pixels.
    vec2 d = vUV * 2.0 - 1.0;
    float k = clamp(1.0 - dot(d, d), 0.0, 1.0);
    fragColor = vec4(vColor.rgb, vColor.a * k * k * (1.6 - 0.6 * k));
    return;
#endif
    vec4 t = vec4(1.0);
    // Plain rectangles carry u = 2 and join whatever batch is open (pictures and texts of a
    // canvas then draw in one run, each in its turn).
    if (vUV.x < 1.5) {
        t = texture(uTex, vUV);
        if (uAlphaOnly != 0) t = vec4(1.0, 1.0, 1.0, t.r);
    }
    fragColor = vColor * t;
#if DISCARD
    if (fragColor.a < 0.004) discard;
#endif
}
)";

// ---------------------------------------------------------------------------------------------
// GL helpers
// ---------------------------------------------------------------------------------------------

GLuint Compile(GLenum kind, const char* src, std::string& error) {
    // On success the caller owns the shader object. On failure it is freed here, the driver's log
    // goes into `error`, and 0 comes back, which GL does not use as a shader name.
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // GL cuts a longer log to this size and still ends it with a zero byte.
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string("shader did not compile: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Builds a program from two sources; 0 means failure, with the reason in `error` and nothing left
// to free. The caller owns the program it gets.
GLuint Link(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        // The vertex shader has already compiled, so this early return has to free it.
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting an attached shader just marks it; GL frees it together with the program. That
    // leaves the program as the one handle to look after.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("shader did not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// The next smaller mip level of an image of `channels` bytes a pixel: each texel the mean of the
// (up to) four it covers.
std::vector<unsigned char> HalfSize(const unsigned char* src, int w, int h, int channels, int& outW, int& outH) {
    outW = std::max(w / 2, 1);
    outH = std::max(h / 2, 1);
    std::vector<unsigned char> out(static_cast<size_t>(outW) * static_cast<size_t>(outH) * static_cast<size_t>(channels));
    for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x)
            for (int c = 0; c < channels; ++c) {
                int sum = 0, n = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) {
                        const int sx = std::min(x * 2 + dx, w - 1), sy = std::min(y * 2 + dy, h - 1);
                        sum += src[(static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * static_cast<size_t>(channels) +
                                   static_cast<size_t>(c)];
                        ++n;
                    }
                out[(static_cast<size_t>(y) * static_cast<size_t>(outW) + static_cast<size_t>(x)) * static_cast<size_t>(channels) +
                    static_cast<size_t>(c)] = static_cast<unsigned char>((sum + n / 2) / n);
            }
    return out;
}

GLuint MakeTexture(int w, int h, GLenum format, const void* pixels, bool mipmaps) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const GLint internal = format == GL_RED ? GL_R8 : GL_RGBA8;
    glTexImage2D(GL_TEXTURE_2D, 0, internal, w, h, 0, format, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (mipmaps) {
        // The smaller levels made here rather than by glGenerateMipmap: a software GL makes them
        // by drawing, and its first such draw compiles a program of the driver's own, which cost
        // the window's first frame a good part of a tenth of a second.
        const int channels = format == GL_RED ? 1 : 4;
        std::vector<unsigned char> level(static_cast<const unsigned char*>(pixels),
                                         static_cast<const unsigned char*>(pixels) + static_cast<size_t>(w) * static_cast<size_t>(h) * static_cast<size_t>(channels));
        int lw = w, lh = h;
        for (int k = 1; lw > 1 || lh > 1; ++k) {
            int nw = 0, nh = 0;
            level = HalfSize(level.data(), lw, lh, channels, nw, nh);
            lw = nw;
            lh = nh;
            glTexImage2D(GL_TEXTURE_2D, k, internal, lw, lh, 0, format, GL_UNSIGNED_BYTE, level.data());
        }
    }
    return t;
}

Vector3 ToVec(Color c) { return {c.r, c.g, c.b}; }

// Sets the uniform on the program in use, so glUseProgram has to come first.
void Uniform3(GLint loc, Vector3 v) { glUniform3f(loc, v.x, v.y, v.z); }

// Row r of a column-major matrix.
void Row(const Matrix4& m, int r, float out[4]) {
    // The fourth value is the translation, so the dot product of a row with (p, 1) in the shaders
    // gives one world coordinate of the point.
    out[0] = m.m[r];
    out[1] = m.m[4 + r];
    out[2] = m.m[8 + r];
    out[3] = m.m[12 + r];
}

// Points with a * x + b * y + c * z + d >= 0 are on the inner side. Distance is in world units as
// long as (a, b, c) has length 1, which FrustumPlanes sees to.
struct Plane {
    float a, b, c, d;
    float Distance(Vector3 p) const { return a * p.x + b * p.y + c * p.z + d; }
};

// The six planes of the view volume from a view-projection matrix (normals point inwards).
void FrustumPlanes(const Matrix4& vp, Plane out[6]) {
    // A point is in view when -w <= x, y, z <= w in clip space. Written with matrix rows, x >= -w
    // becomes (row 3 + row 0) . p >= 0, and x <= w becomes (row 3 - row 0) . p >= 0. The planes
    // come out as left, right, bottom, top, near, far.
    auto row = [&](int r) { return std::array<float, 4>{vp.m[r], vp.m[4 + r], vp.m[8 + r], vp.m[12 + r]}; };
    auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    std::array<float, 4> p[6];
    for (int i = 0; i < 4; ++i) {
        p[0][i] = r3[i] + r0[i];
        p[1][i] = r3[i] - r0[i];
        p[2][i] = r3[i] + r1[i];
        p[3][i] = r3[i] - r1[i];
        p[4][i] = r3[i] + r2[i];
        p[5][i] = r3[i] - r2[i];
    }
    // Dividing d along with the normal turns the result into a true distance, which the sphere
    // test in GatherMeshes compares with a radius. The check on len keeps a degenerate matrix from
    // causing a division by zero.
    for (int k = 0; k < 6; ++k) {
        float len = std::sqrt(p[k][0] * p[k][0] + p[k][1] * p[k][1] + p[k][2] * p[k][2]);
        if (len < 1e-9f) len = 1;
        out[k] = {p[k][0] / len, p[k][1] / len, p[k][2] / len, p[k][3] / len};
    }
}

// Nine floats in the order the attribute pointers of spriteVao are set to read. Changing a field
// means changing those pointers in Init and the inputs of kSpriteVS.
struct SpriteVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

// Owns a copy of the text, as drawing happens later in the frame, when the view the caller passed
// may point at nothing.
struct QueuedText {
    std::string text;
    Matrix4 matrix;  // world texts: local to world; screen texts: translation only
    TextStyle style;
};

// A screen text or rectangle, drawn in the order asked for: what comes later covers what came
// before, whichever kind each is.
struct ScreenItem {
    // Decides which fields count: min, max and color for a rectangle, `text` otherwise.
    bool isRect = false;
    QueuedText text;
    Vector2 min, max;
    Color color;
};

// Texts and rectangles that code asked for this frame; drawn and emptied by the render step.
struct DrawQueue {
    // World texts are kept apart from screen items because they are drawn earlier, with the
    // camera's matrix and depth testing. A frame without a camera drops them undrawn.
    std::vector<QueuedText> worldTexts;
    std::vector<ScreenItem> screen;
};

// How each built-in mesh asks to be drawn (Mesh::farStandIn, Mesh::nearToFar), by its index.
struct MeshDrawing {
    std::vector<int> far;
    std::vector<bool> nearToFar;
    std::vector<float> farPixels;
    int Far(int mesh) const { return mesh >= 0 && static_cast<size_t>(mesh) < far.size() ? far[static_cast<size_t>(mesh)] : -1; }
    bool NearToFar(int mesh) const {
        return mesh >= 0 && static_cast<size_t>(mesh) < nearToFar.size() && nearToFar[static_cast<size_t>(mesh)];
    }
};
const MeshDrawing& BuiltInMeshDrawing() {
    static const MeshDrawing d = [] {
        MeshDrawing m;
        for (const std::string& name : Meshes::BuiltInNames()) {
            const Mesh* mesh = Meshes::Find(name);
            m.far.push_back(mesh->farStandIn.empty() ? -1 : Meshes::IndexOf(mesh->farStandIn));
            m.nearToFar.push_back(mesh->nearToFar);
            m.farPixels.push_back(mesh->farStandInPixels);
        }
        return m;
    }();
    return d;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Impl
// ---------------------------------------------------------------------------------------------

struct RenderSystem::Impl {
    DrawQueue queue;  // what TextDrawing.h asked this renderer to draw this frame
    // The tree keys GatherTree sorts the particle systems by, kept to spare a frame its allocations.
    std::vector<std::pair<std::vector<uint32_t>, const ParticleSystem*>> keyedParticleSystems;
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei indexCount = 0;
        float radius = 1;  // bounding sphere around the origin
        long triangles = 0;
        // Every face has one normal (lit the same at every pixel of it), or the mesh asks to be
        // lit at its vertices: either way the light is worked out per vertex.
        bool flat = false;
    };
    struct MeshProgram {
        GLuint id = 0;
        GLint viewProj, lightDir, lightColor, ambSky, ambGround, cameraPos, cameraForward, fogColor, fogRange;
        GLint shadowMatrix, shadowMap, shadowTexel, shadowStrength;
    };
    enum { kUnlit, kLitVertex, kLitPixel, kLitShadowed, kPrograms };
    MeshProgram programs[kPrograms];
    GLuint currentProgram = 0;
    // The mesh uniforms of the current pass (SetMeshUniforms), handed to each mesh program as it
    // is first used in that pass.
    struct {
        Vector3 lightDir, lightColor, ambSky, ambGround, cameraPos, cameraForward, fog;
        float fogStart = 0, fogEnd = 0;
        unsigned pass = 0;
    } meshUniforms;
    unsigned meshUniformsOf[kPrograms] = {};

    // Programs are compiled when first drawn with, not all at the start: the driver's compiles
    // are most of a software GL's start, and the first frame (the splash) needs only a few.
    // Whatever is left is compiled one a frame after the frame's drawing is handed over (the
    // rasteriser is busy with it then), so play never waits for one.
    enum class Program { Unlit, LitVertex, LitPixel, LitShadowed, Depth, Sky, Fxaa, Sides, Sprite, BlendSprite, BlobSprite, Count };
    bool programFailed[static_cast<int>(Program::Count)] = {};
    GLuint& ProgramId(Program which);
    // Compiles `which` unless it is built (or failed before); false when it cannot be.
    bool Ensure(Program which);
    bool Build(Program which, std::string& error);
    // Compiles the next program not yet built that this renderer may draw with; false when none is left.
    bool BuildNextProgram();
    long framesDrawn = 0;
    bool programsPending = true;
    struct {
        GLuint id = 0;
        GLint lightViewProj;
    } depth;

    // The sun's shadow map: a square depth texture over the part of the view nearest the camera.
    static constexpr int kShadowSize = 512;
    // The shadow box is fitted to the view up to here. A longer reach spreads the same 512 texels
    // over more ground and makes shadows coarser.
    static constexpr float kShadowDistance = 45.0f;  // world units ahead of the camera it covers
    // A fully shadowed point well inside the map keeps 1 - 0.7 = 0.3 of the sunlight; the ambient
    // light is untouched.
    static constexpr float kShadowStrength = 0.7f;
    // Off by default: on a software rasteriser the map and its lookups cost a third of a frame;
    // blob shadows stand in for it.
    bool shadowsEnabled = false;
    // Cleared by Init when the depth framebuffer turns out incomplete, after which SetShadows
    // cannot switch shadows on.
    bool shadowsSupported = true;
    // True once DrawShadowMap has filled the map for this frame. DrawInstances picks the shadowed
    // program by it, so a stale true would sample an old map.
    bool shadowsThisFrame = false;
    GLuint shadowFbo = 0, shadowTex = 0;
    // Both describe the same box in the sun's axes: lightViewProj maps it to clip space for
    // drawing the map, shadowMatrix to [0, 1] for looking it up.
    Matrix4 lightViewProj, shadowMatrix;
    struct {
        GLuint id = 0;
        GLint invViewProj, top, horizon;
    } sky;
    struct SpriteProgram {
        GLuint id = 0;
        GLint matrix, tex, alphaOnly;
    } sprite, blendSprite, blobSprite;
    // Read when the batch is flushed, not when quads are added. Set it after BeginSprites, which
    // flushes the batch before, and reset it after FlushSprites; the same goes for spritesBlob.
    bool spritesBlendOnly = false;  // the batch writes no depth: drawn with blendSprite
    bool spritesBlob = false;       // the batch is blob shadows: drawn with blobSprite

    // In the order of Meshes::BuiltInNames. GatherMeshes indexes it with meshIndex() and
    // Meshes::IndexOf, so these orders have to agree.
    std::vector<GpuMesh> meshes;
    // Shared by the mesh passes: each upload replaces the instances of the one before, so a pass
    // must finish its draws before the next uploads.
    GLuint instanceBuffer = 0;
    GLuint spriteVao = 0, spriteVbo = 0;
    // The sky triangle is made from gl_VertexID alone, but a core profile still demands a bound
    // vertex array for a draw.
    GLuint emptyVao = 0;
    GLuint whiteTex = 0, particleTex = 0, fontTex = 0;
    std::shared_ptr<Font> font;
    // Set at the first attempt, so a missing font is not looked for again each frame.
    bool fontTried = false;

    int width = 540, height = 960;
    // The window around the view: its size and where the view's column starts (see SetOutput).
    int outputW = 0, outputH = 0, originX = 0;
    // The world drawn into a texture of the view's size, then smoothed into the window.
    bool postAA = false;
    GLuint aaFbo = 0, aaTex = 0, aaDepth = 0;
    int aaW = 0, aaH = 0;
    struct {
        GLuint id = 0;
        GLint tex, origin;
    } fxaa;
    struct {
        GLuint id = 0;
        GLint column;
    } sides;
    RenderStats stats;

    // This frame's view.
    Matrix4 view, proj, viewProj;
    // Without a camera these keep the values of the last frame that had one; check haveCamera
    // before relying on them.
    Vector3 camPos;
    Quaternion camRot;
    bool haveCamera = false;

    // Gathered every frame (kept to reuse their memory).
    std::vector<RenderBatch> opaque;
    struct TransparentItem {
        int mesh;
        bool lit;
        float depth;
        InstanceData data;
    };
    std::vector<TransparentItem> transparent;
    // Opaque instances this big (world units, bounding sphere) are drawn after the rest.
    static constexpr float kBackdropRadius = 8.0f;
    struct BackdropItem {
        int mesh;
        bool lit;
        float radius;
        InstanceData data;
    };
    std::vector<BackdropItem> backdrop;
    std::vector<InstanceData> upload;
    std::vector<ParticleQuad> particleQuads;
    std::vector<const ParticleSystem*> particleSystems;
    std::vector<WorldText> labels;  // the UI's texts in the world, this frame

    // The sprite batch: vertices waiting for one draw with the same texture.
    std::vector<SpriteVertex> sprites;
    // 0 until a quad has chosen a texture. It survives a flush, so the next quad with the same
    // texture does not break the batch.
    GLuint spriteTex = 0;
    bool spriteAlphaOnly = false;
    Matrix4 spriteMatrix;

    struct Hook {
        int id;
        RenderStage stage;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks;
    // Ids count up from 1 and are not handed out again after a removal.
    int nextHook = 1;

    bool Init(std::string& error);
    void Shutdown();
    void UseMeshProgram(int k);

    // Gathering
    bool SetUpView();
    void GatherMeshes();
    void GatherTree();
    // Frame
    void DrawSky();
    // Uploads the batches' instances and draws them; `opaqueState` sets depth writes on and
    // blending off first (the see-through pass sets its own state).
    void DrawMeshBatches(const std::vector<RenderBatch>& batches, bool opaqueState = true);
    // Fits the sun's view to the near part of the camera's and draws the lit batches' depth
    // into the shadow map (their instances uploaded). Sets shadowsThisFrame.
    void DrawShadowMap(const std::vector<RenderBatch>& batches);
    int OutW() const { return outputW > 0 ? outputW : width; }
    int OutH() const { return outputH > 0 ? outputH : height; }
    bool Offscreen() const { return postAA && aaFbo != 0; }
    // Binds what the world is drawn into (the smoothing texture, or the window's column).
    void BindTarget();
    bool PrepareOffscreen();
    void DrawSides();
    void Smooth();
    void DrawTransparent();
    void DrawBlobShadows();
    void DrawLines();
    void DrawParticles();
    void DrawLabels();
    void DrawQueued(bool world);
    void RunHooks(RenderStage stage);
    void SetMeshUniforms();
    void DrawInstances(int meshIndex, bool lit, size_t firstInstance, size_t count);
    // Sprites
    void BeginSprites(const Matrix4& matrix);
    void SpriteQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 uv0, Vector2 uv1, Color color, GLuint tex,
                    bool alphaOnly);
    // A plain quad in the open batch, whatever its texture.
    void SolidQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color color);
    void FlushSprites();
    bool EnsureFont();
    void TextQuads(std::string_view text, const Matrix4& m, const TextStyle& style);
};

GLuint& RenderSystem::Impl::ProgramId(Program which) {
    switch (which) {
        case Program::Unlit: return programs[kUnlit].id;
        case Program::LitVertex: return programs[kLitVertex].id;
        case Program::LitPixel: return programs[kLitPixel].id;
        case Program::LitShadowed: return programs[kLitShadowed].id;
        case Program::Depth: return depth.id;
        case Program::Sky: return sky.id;
        case Program::Fxaa: return fxaa.id;
        case Program::Sides: return sides.id;
        case Program::Sprite: return sprite.id;
        case Program::BlendSprite: return blendSprite.id;
        case Program::BlobSprite: break;
        case Program::Count: break;
    }
    return blobSprite.id;
}

bool RenderSystem::Impl::Ensure(Program which) {
    if (ProgramId(which)) return true;
    const int i = static_cast<int>(which);
    if (programFailed[i]) return false;
    std::string error;
    if (Build(which, error)) return true;
    // Reported once; what this program draws is left out rather than the whole frame.
    programFailed[i] = true;
    Debug::LogError("the renderer cannot draw with one of its programs on this GL: " + error);
    return false;
}

bool RenderSystem::Impl::Build(Program which, std::string& error) {
    const int w = static_cast<int>(which);
    if (w <= static_cast<int>(Program::LitShadowed)) {
        const int k = w;
        // Per-pixel lighting for curved meshes and wherever shadows fall.
        const bool lit = k != kUnlit, pixel = k == kLitPixel || k == kLitShadowed;
        std::string defines = std::string("#version 330 core\n#define LIT ") + (lit ? "1" : "0") + "\n#define PIXEL " +
                              (pixel ? "1" : "0") + "\n#define SHADOWS " + (k == kLitShadowed ? "1" : "0") + "\n";
        auto build = [&](const char* src) {
            std::string out = defines + src;
            const size_t at = out.find("LIGHTING");
            out.replace(at, 8, lit ? kLighting : "");
            return out;
        };
        const std::string vs = build(kMeshVS), fs = build(kMeshFS);
        MeshProgram& mesh = programs[k];
        mesh.id = Link(vs.c_str(), fs.c_str(), error);
        if (!mesh.id) return false;
        mesh.viewProj = glGetUniformLocation(mesh.id, "uViewProj");
        mesh.lightDir = glGetUniformLocation(mesh.id, "uLightDir");
        mesh.lightColor = glGetUniformLocation(mesh.id, "uLightColor");
        mesh.ambSky = glGetUniformLocation(mesh.id, "uAmbientSky");
        mesh.ambGround = glGetUniformLocation(mesh.id, "uAmbientGround");
        mesh.cameraPos = glGetUniformLocation(mesh.id, "uCameraPos");
        mesh.cameraForward = glGetUniformLocation(mesh.id, "uCameraForward");
        mesh.fogColor = glGetUniformLocation(mesh.id, "uFogColor");
        mesh.fogRange = glGetUniformLocation(mesh.id, "uFogRange");
        mesh.shadowMatrix = glGetUniformLocation(mesh.id, "uShadowMatrix");
        mesh.shadowMap = glGetUniformLocation(mesh.id, "uShadowMap");
        mesh.shadowTexel = glGetUniformLocation(mesh.id, "uShadowTexel");
        mesh.shadowStrength = glGetUniformLocation(mesh.id, "uShadowStrength");
        meshUniformsOf[k] = 0;
        currentProgram = 0;
        return true;
    }
    switch (which) {
        case Program::Depth:
            depth.id = Link(kDepthVS, kDepthFS, error);
            if (!depth.id) return false;
            depth.lightViewProj = glGetUniformLocation(depth.id, "uLightViewProj");
            return true;
        case Program::Sky:
            sky.id = Link(kSkyVS, kSkyFS, error);
            if (!sky.id) return false;
            sky.invViewProj = glGetUniformLocation(sky.id, "uInvViewProj");
            sky.top = glGetUniformLocation(sky.id, "uTop");
            sky.horizon = glGetUniformLocation(sky.id, "uHorizon");
            return true;
        case Program::Fxaa:
            fxaa.id = Link(kPostVS, kFxaaFS, error);
            if (!fxaa.id) return false;
            fxaa.tex = glGetUniformLocation(fxaa.id, "uTex");
            fxaa.origin = glGetUniformLocation(fxaa.id, "uOrigin");
            return true;
        case Program::Sides:
            sides.id = Link(kPostVS, kSidesFS, error);
            if (!sides.id) return false;
            sides.column = glGetUniformLocation(sides.id, "uColumn");
            return true;
        default: break;
    }
    SpriteProgram* p = which == Program::Sprite ? &sprite : which == Program::BlendSprite ? &blendSprite : &blobSprite;
    const std::string vs = std::string("#version 330 core\n") + kSpriteVS;
    const std::string fs = std::string("#version 330 core\n#define DISCARD ") + (p == &sprite ? "1" : "0") +
                           "\n#define BLOB " + (p == &blobSprite ? "1" : "0") + "\n" + kSpriteFS;
    p->id = Link(vs.c_str(), fs.c_str(), error);
    if (!p->id) return false;
    p->matrix = glGetUniformLocation(p->id, "uMatrix");
    p->tex = glGetUniformLocation(p->id, "uTex");
    p->alphaOnly = glGetUniformLocation(p->id, "uAlphaOnly");
    return true;
}

bool RenderSystem::Impl::BuildNextProgram() {
    // Roughly in the order a level first needs them; the shadow map's and the sides' only where
    // they can be drawn at all.
    static constexpr Program kOrder[] = {Program::Sprite,      Program::LitPixel,   Program::LitVertex, Program::Unlit,
                                         Program::Sky,         Program::Fxaa,       Program::BlobSprite, Program::BlendSprite,
                                         Program::Sides,       Program::Depth,      Program::LitShadowed};
    for (Program p : kOrder) {
        if (ProgramId(p) || programFailed[static_cast<int>(p)]) continue;
        if (p == Program::Fxaa && !postAA) continue;
        if ((p == Program::Depth || p == Program::LitShadowed) && !shadowsEnabled) continue;
        if (p == Program::Sides && OutW() <= width && OutH() <= height) continue;
        Ensure(p);
        return true;
    }
    return false;
}

bool RenderSystem::Impl::Init(std::string& error) {
    if (epoxy_gl_version() < 33) {
        error = "OpenGL 3.3 or later is needed, this context offers " + std::to_string(epoxy_gl_version() / 10) + "." +
                std::to_string(epoxy_gl_version() % 10);
        return false;
    }
    glGenBuffers(1, &instanceBuffer);
    for (const std::string& name : Meshes::BuiltInNames()) {
        const Mesh* m = Meshes::Find(name);
        GpuMesh g;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->vertices.size() * sizeof(MeshVertex)), m->vertices.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &g.ebo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m->indices.size() * sizeof(uint32_t)),
                     m->indices.data(), GL_STATIC_DRAW);
        const GLsizei stride = sizeof(MeshVertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, part)));
        for (GLuint a = 4; a <= 8; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        g.indexCount = static_cast<GLsizei>(m->indices.size());
        g.triangles = static_cast<long>(m->triangleCount());
        float r2 = 0;
        for (const MeshVertex& v : m->vertices) r2 = std::max(r2, v.position.sqrMagnitude());
        g.radius = std::sqrt(r2);
        g.flat = true;
        for (size_t t = 0; t + 2 < m->indices.size() && g.flat; t += 3) {
            const Vector3 n0 = m->vertices[m->indices[t]].normal;
            for (int k = 1; k < 3; ++k)
                if ((m->vertices[m->indices[t + static_cast<size_t>(k)]].normal - n0).sqrMagnitude() > 1e-6f) g.flat = false;
        }
        g.flat = g.flat || m->litAtVertices;
        meshes.push_back(g);
    }
    glBindVertexArray(0);

    glGenVertexArrays(1, &emptyVao);
    glGenVertexArrays(1, &spriteVao);
    glBindVertexArray(spriteVao);
    glGenBuffers(1, &spriteVbo);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), reinterpret_cast<void*>(offsetof(SpriteVertex, r)));
    glBindVertexArray(0);

    const unsigned char white[4] = {255, 255, 255, 255};
    whiteTex = MakeTexture(1, 1, GL_RGBA, white, false);

    glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // No colour target: the plural call, as WebGL 2 and GLES 3 have no glDrawBuffer.
    const GLenum noColour = GL_NONE;
    glDrawBuffers(1, &noColour);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Drawn without shadows rather than not at all.
        Debug::LogWarning("no shadow map on this GL: surfaces are drawn without shadows");
        shadowsEnabled = shadowsSupported = false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Particles: a soft round spot, so fire and smoke blend; confetti reads as small dots.
    const int n = 64;
    std::vector<unsigned char> spot(static_cast<size_t>(n * n * 4));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            float a = Mathf::Clamp01((1.0f - d) / 0.35f);
            unsigned char* p = &spot[static_cast<size_t>((y * n + x) * 4)];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<unsigned char>(a * a * (3 - 2 * a) * 255.0f);
        }
    particleTex = MakeTexture(n, n, GL_RGBA, spot.data(), true);
    return glGetError() == GL_NO_ERROR || (error = "OpenGL reported an error while setting up", false);
}

void RenderSystem::Impl::Shutdown() {
    for (GpuMesh& g : meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ebo);
    }
    meshes.clear();
    GLuint bufs[] = {instanceBuffer, spriteVbo};
    glDeleteBuffers(2, bufs);
    GLuint vaos[] = {spriteVao, emptyVao};
    glDeleteVertexArrays(2, vaos);
    GLuint texs[] = {whiteTex, particleTex, fontTex, shadowTex};
    glDeleteTextures(4, texs);
    glDeleteFramebuffers(1, &shadowFbo);
    if (aaFbo) glDeleteFramebuffers(1, &aaFbo);
    if (aaTex) glDeleteTextures(1, &aaTex);
    if (aaDepth) glDeleteRenderbuffers(1, &aaDepth);
    glDeleteProgram(fxaa.id);
    glDeleteProgram(sides.id);
    glDeleteProgram(depth.id);
    for (MeshProgram& p : programs) glDeleteProgram(p.id);
    glDeleteProgram(sky.id);
    glDeleteProgram(sprite.id);
    glDeleteProgram(blendSprite.id);
    glDeleteProgram(blobSprite.id);
}

// ---------------------------------------------------------------------------------------------
// Gathering
// ---------------------------------------------------------------------------------------------

bool RenderSystem::Impl::SetUpView() {
    // Leaves the matrices alone when there is no main camera; haveCamera tells the passes whether
    // they may use them.
    Camera* cam = Camera::main();
    haveCamera = cam != nullptr;
    if (!cam) return false;
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    camPos = cam->viewPosition();
    camRot = cam->viewRotation();
    view = ViewMatrixFromPose(camPos, camRot);
    proj = cam->projectionMatrix(aspect);
    // The view is applied first: matrices multiply column vectors from the left.
    viewProj = proj * view;
    return true;
}

void RenderSystem::Impl::GatherMeshes() {
    for (RenderBatch& b : opaque) b.instances.clear();
    backdrop.clear();
    if (opaque.size() < meshes.size() * 2) {
        opaque.assign(meshes.size() * 2, RenderBatch{});
        for (size_t i = 0; i < opaque.size(); ++i) {
            opaque[i].mesh = static_cast<int>(i / 2);
            opaque[i].lit = (i % 2) == 0;
        }
    }
    transparent.clear();
    Plane planes[6];
    FrustumPlanes(viewProj, planes);
    const Vector3 forward = camRot * Vector3::forward();
    static const Color kCut = Color::FromBytes(236, 196, 138);
    const MeshDrawing& drawing = BuiltInMeshDrawing();
    for (MeshRenderer* r : MeshRenderer::Live()) {
        int mi = r->meshIndex();
        if (mi < 0) continue;
        const Material& mat = r->drawnMaterial();
        Matrix4 m = r->transform()->localToWorldMatrix();
        // Cull by the bounding sphere, scaled by the largest axis.
        const Vector3 c0{m.m[0], m.m[1], m.m[2]}, c1{m.m[4], m.m[5], m.m[6]}, c2{m.m[8], m.m[9], m.m[10]};
        float s2 = std::max({c0.sqrMagnitude(), c1.sqrMagnitude(), c2.sqrMagnitude()});
        float radius = meshes[static_cast<size_t>(mi)].radius * std::sqrt(s2);
        Vector3 centre{m.m[12], m.m[13], m.m[14]};
        bool outside = false;
        for (const Plane& p : planes)
            if (p.Distance(centre) < -radius) {
                outside = true;
                break;
            }
        if (outside) {
            ++stats.culled;
            continue;
        }
        // Round meshes that are small on the screen are drawn with fewer sides where they have a
        // stand-in; nobody sees the difference below this size, and the triangles are what a
        // software rasteriser pays for.
        if (const int far = drawing.Far(mi); far >= 0) {
            float crossRadius = 0.5f * std::sqrt(std::min(c0.sqrMagnitude(), c2.sqrMagnitude()));
            float depth = std::max(Vector3::Dot(centre - camPos, forward), 1e-3f);
            if (crossRadius * proj.m[5] * static_cast<float>(height) / depth < drawing.farPixels[static_cast<size_t>(mi)]) mi = far;
        }
        InstanceData d;
        Row(m, 0, d.row0);
        Row(m, 1, d.row1);
        Row(m, 2, d.row2);
        d.color = mat.color();
        d.color2 = mat.HasProperty("_CutColor") ? mat.GetColor("_CutColor") : kCut;
        d.color2.a = d.color.a;
        const bool lit = mat.shader != MaterialShader::Unlit;
        if (mat.transparent()) {
            transparent.push_back({mi, lit, Vector3::Dot(centre - camPos, forward), d});
        } else if (radius >= kBackdropRadius) {
            backdrop.push_back({mi, lit, radius, d});
        } else {
            opaque[static_cast<size_t>(mi) * 2 + (lit ? 0 : 1)].instances.push_back(d);
        }
    }
    // Big slabs (the ground, a yard's floor, a long track) after everything else, the biggest
    // last: most of what stands on them is then drawn first, and the pixels it covers fail the
    // depth test before the slab's shading is paid for (a floor laid on a wide ground otherwise
    // has most of the screen shaded twice). Where something lies exactly in one plane with a
    // slab, it is drawn first and shows.
    std::stable_sort(backdrop.begin(), backdrop.end(), [](const BackdropItem& a, const BackdropItem& b) { return a.radius < b.radius; });
    size_t tail = meshes.size() * 2;
    for (size_t i = 0; i < backdrop.size();) {
        size_t j = i + 1;
        while (j < backdrop.size() && backdrop[j].mesh == backdrop[i].mesh && backdrop[j].lit == backdrop[i].lit) ++j;
        if (tail == opaque.size()) opaque.emplace_back();
        RenderBatch& b = opaque[tail++];
        b.mesh = backdrop[i].mesh;
        b.lit = backdrop[i].lit;
        for (size_t k = i; k < j; ++k) b.instances.push_back(backdrop[k].data);
        i = j;
    }
    // Near to far where a mesh asks for it: what a near one hides behind it fails the depth test
    // before it is shaded, and piles hide a lot. Only those: other meshes have faces that lie in
    // one plane (a truck's panels), where the order drawn decides which shows, so they keep theirs.
    // (Stable: two at the same depth keep the order they were listed in.)
    auto depth = [&](const InstanceData& d) {
        return (d.row0[3] - camPos.x) * forward.x + (d.row1[3] - camPos.y) * forward.y + (d.row2[3] - camPos.z) * forward.z;
    };
    for (size_t i = 0; i < meshes.size() * 2; ++i)
        if (RenderBatch& b = opaque[i]; drawing.NearToFar(b.mesh) && b.instances.size() > 1)
            std::stable_sort(b.instances.begin(), b.instances.end(),
                             [&](const InstanceData& x, const InstanceData& y) { return depth(x) < depth(y); });
}

void RenderSystem::Impl::GatherTree() {
    // From the live lists the components keep, never a walk of the whole scene (a level holds
    // thousands of objects; a frame draws a few dozen labels and particle systems).
    InTreeOrder(ParticleSystem::Live(), particleSystems, keyedParticleSystems);
    labels.clear();
    if (auto ui = CurrentUiDrawing()) ui->WorldTexts(labels);
}

// ---------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------

void RenderSystem::DrawFrame() {
    Impl& I = *impl_;
    I.stats = RenderStats{};
    I.shadowsThisFrame = false;
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The window's sides first, when the game's column does not fill it.
    if (I.OutW() > I.width || I.OutH() > I.height) I.DrawSides();
    const bool offscreen = I.postAA && I.PrepareOffscreen();
    I.BindTarget();

    Color bg = Color::black();
    if (I.SetUpView()) bg = Camera::main()->backgroundColor;
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClearDepth(1.0);
    // Only the column: the sides stay as drawn.
    glEnable(GL_SCISSOR_TEST);
    if (offscreen) glScissor(0, 0, I.width, I.height);
    else glScissor(I.originX, 0, I.width, I.height);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    if (I.haveCamera) {
        I.GatherMeshes();
        I.GatherTree();
        I.DrawMeshBatches(I.opaque);
        if (Camera::main()->clearFlags == CameraClearFlags::Skybox) I.DrawSky();
        // The solid world is most of the frame's pixels: a software rasteriser starts on them now,
        // on its own threads, while this one works out the rest (particles, texts, the canvas).
        glFlush();
        I.DrawBlobShadows();
        I.DrawLines();
        I.DrawTransparent();
        I.DrawParticles();
        I.DrawLabels();
        I.RunHooks(RenderStage::World);
        I.DrawQueued(true);
    } else {
        I.GatherTree();
    }

    // The world smoothed into the window; the canvas is drawn over it sharp.
    if (offscreen) I.Smooth();

    // Overlay: screen pixels, no depth.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    if (auto ui = CurrentUiDrawing()) ui->DrawOverlay();
    I.RunHooks(RenderStage::Overlay);
    I.DrawQueued(false);
    I.queue.worldTexts.clear();
    I.queue.screen.clear();
    glBindVertexArray(0);
    // One program still to compile while the rasteriser works on this frame (never in the first
    // frame, which the player waits for).
    if (I.framesDrawn++ > 0 && I.programsPending) {
        glFlush();
        I.programsPending = I.BuildNextProgram();
    }
}

void RenderSystem::Impl::BindTarget() {
    if (Offscreen()) {
        glBindFramebuffer(GL_FRAMEBUFFER, aaFbo);
        glViewport(0, 0, width, height);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(originX, 0, width, height);
    }
}

bool RenderSystem::Impl::PrepareOffscreen() {
    if (aaFbo && aaW == width && aaH == height) return true;
    if (!aaFbo) {
        glGenFramebuffers(1, &aaFbo);
        glGenTextures(1, &aaTex);
        glGenRenderbuffers(1, &aaDepth);
    }
    aaW = width;
    aaH = height;
    glBindTexture(GL_TEXTURE_2D, aaTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, aaDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, aaFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, aaTex, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, aaDepth);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        // Drawn with hard edges rather than not at all.
        Debug::LogWarning("no texture to draw into on this GL: edges are drawn without smoothing");
        glDeleteFramebuffers(1, &aaFbo);
        aaFbo = 0;
        postAA = false;
    }
    return complete;
}

void RenderSystem::Impl::Smooth() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!Ensure(Program::Fxaa)) {
        postAA = false;  // from the next frame the world is drawn straight into the window
        return;
    }
    glViewport(originX, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(fxaa.id);
    currentProgram = fxaa.id;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, aaTex);
    glUniform1i(fxaa.tex, 0);
    glUniform1i(fxaa.origin, originX);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

void RenderSystem::Impl::DrawSides() {
    if (!Ensure(Program::Sides)) return;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, OutW(), OutH());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(sides.id);
    currentProgram = sides.id;
    glUniform2f(sides.column, static_cast<float>(originX), static_cast<float>(originX + width));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
}

void RenderSystem::Impl::DrawSky() {
    MaterialPtr m = Skybox::Main() ? Skybox::Main()->drawnMaterial() : Materials::Find("Sky");
    if (!m || !Ensure(Program::Sky)) return;
    Color top = m->GetColor("_Color1"), horizon = m->GetColor("_Color2");
    if (m->shader != MaterialShader::Gradient) top = horizon = m->color();
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky.id);
    currentProgram = sky.id;
    Matrix4 inv = viewProj.Inverse();
    glUniformMatrix4fv(sky.invViewProj, 1, GL_FALSE, inv.m);
    Uniform3(sky.top, ToVec(top));
    Uniform3(sky.horizon, ToVec(horizon));
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void RenderSystem::Impl::SetMeshUniforms() {
    Light* light = Light::Main();
    Vector3 dir = light ? light->transform()->forward() : Vector3(0.35f, -0.8f, 0.45f).normalized();
    Color lc = light ? light->color * light->intensity : Color(0.6f, 0.58f, 0.54f);
    Color sky = light ? light->ambientSky : Color(0.55f, 0.58f, 0.64f);
    Color ground = light ? light->ambientGround : Color(0.36f, 0.34f, 0.32f);
    // Far things fade towards the sky's horizon, which keeps long tracks from ending in a hard edge.
    Color fog = Camera::main() ? Camera::main()->backgroundColor : Color::black();
    if (Camera::main() && Camera::main()->clearFlags == CameraClearFlags::Skybox) {
        MaterialPtr m = Skybox::Main() ? Skybox::Main()->drawnMaterial() : Materials::Find("Sky");
        if (m) fog = m->shader == MaterialShader::Gradient ? m->GetColor("_Color2") : m->color();
    }
    float farPlane = Camera::main() ? Camera::main()->farClipPlane : 1000.0f;
    // Handed to each program as the pass first draws with it (UseMeshProgram).
    auto& u = meshUniforms;
    u.lightDir = dir.normalized();
    u.lightColor = ToVec(lc);
    u.ambSky = ToVec(sky);
    u.ambGround = ToVec(ground);
    u.cameraPos = camPos;
    u.cameraForward = camRot * Vector3::forward();
    u.fog = ToVec(fog);
    u.fogStart = std::min(150.0f, farPlane * 0.5f);
    u.fogEnd = std::min(700.0f, farPlane);
    ++u.pass;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glActiveTexture(GL_TEXTURE0);
    currentProgram = 0;
}

void RenderSystem::Impl::UseMeshProgram(int k) {
    const MeshProgram& mesh = programs[k];
    if (mesh.id != currentProgram) {
        glUseProgram(mesh.id);
        currentProgram = mesh.id;
    }
    if (meshUniformsOf[k] == meshUniforms.pass) return;
    meshUniformsOf[k] = meshUniforms.pass;
    const auto& u = meshUniforms;
    glUniformMatrix4fv(mesh.viewProj, 1, GL_FALSE, viewProj.m);
    Uniform3(mesh.lightDir, u.lightDir);
    Uniform3(mesh.lightColor, u.lightColor);
    Uniform3(mesh.ambSky, u.ambSky);
    Uniform3(mesh.ambGround, u.ambGround);
    glUniform1f(mesh.shadowStrength, kShadowStrength);
    glUniformMatrix4fv(mesh.shadowMatrix, 1, GL_FALSE, shadowMatrix.m);
    glUniform1i(mesh.shadowMap, 1);
    glUniform2f(mesh.shadowTexel, 1.0f / kShadowSize, 1.0f / kShadowSize);
    Uniform3(mesh.cameraPos, u.cameraPos);
    Uniform3(mesh.cameraForward, u.cameraForward);
    Uniform3(mesh.fogColor, u.fog);
    glUniform2f(mesh.fogRange, u.fogStart, u.fogEnd);
}

void RenderSystem::Impl::DrawInstances(int meshIndex, bool lit, size_t first, size_t count) {
    const GpuMesh& g = meshes[static_cast<size_t>(meshIndex)];
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const GLsizei stride = sizeof(InstanceData);
    const size_t base = first * sizeof(InstanceData);
    auto at = [&](size_t off) { return reinterpret_cast<void*>(base + off); };
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, row0)));
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, row1)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, row2)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, color2)));
    const int k = !lit ? kUnlit : shadowsThisFrame ? kLitShadowed : g.flat ? kLitVertex : kLitPixel;
    if (!Ensure(static_cast<Program>(k))) return;
    UseMeshProgram(k);
    glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(count));
    ++stats.drawCalls;
    stats.instances += static_cast<int>(count);
    stats.triangles += g.triangles * static_cast<long>(count);
}

void RenderSystem::Impl::DrawMeshBatches(const std::vector<RenderBatch>& batches, bool opaqueState) {
    size_t total = 0;
    for (const RenderBatch& b : batches) total += b.instances.size();
    // Returns before the shadow pass as well, so shadowsThisFrame keeps the value it had.
    if (total == 0) return;
    upload.clear();
    upload.reserve(total);
    // One upload for all batches, laid end to end. The running `first` below and in DrawShadowMap
    // finds each batch again by its size, so both must walk the list in this same order.
    for (const RenderBatch& b : batches) upload.insert(upload.end(), b.instances.begin(), b.instances.end());
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // A new data store each time lets the driver hand out fresh memory instead of waiting for
    // draws that still read the old one.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload.size() * sizeof(InstanceData)), upload.data(),
                 GL_STREAM_DRAW);
    // See-through surfaces cast no shadow; they take the one the opaque pass drew.
    if (opaqueState) DrawShadowMap(batches);

    // Set after the shadow pass, which leaves its own program bound and culls front faces while it
    // runs.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    if (opaqueState) {
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // The view mirrors the engine's left-handed world into GL's right-handed eye space, so faces
    // that wind anticlockwise around their outward normal arrive clockwise on screen.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    // Comes after DrawShadowMap because it sends the shadow matrix worked out there.
    SetMeshUniforms();
    size_t first = 0;
    for (const RenderBatch& b : batches) {
        if (!b.instances.empty()) DrawInstances(b.mesh, b.lit, first, b.instances.size());
        first += b.instances.size();
    }
}

void RenderSystem::Impl::DrawShadowMap(const std::vector<RenderBatch>& batches) {
    shadowsThisFrame = false;
    if (!shadowsEnabled || !Ensure(Program::Depth) || !Ensure(Program::LitShadowed)) return;
    Light* light = Light::Main();
    if (!light || light->intensity <= 0) return;
    const Vector3 f = light->transform()->forward().normalized();
    const Vector3 up = std::fabs(f.y) > 0.99f ? Vector3::forward() : Vector3::up();
    const Vector3 right = Vector3::Cross(up, f).normalized();
    const Vector3 u = Vector3::Cross(f, right);

    // The camera's view from its near plane to kShadowDistance ahead, in the sun's axes.
    const Matrix4 inv = viewProj.Inverse();
    const Vector3 forward = camRot * Vector3::forward();
    float lo[3] = {1e30f, 1e30f, 1e30f}, hi[3] = {-1e30f, -1e30f, -1e30f};
    auto take = [&](Vector3 p) {
        const float c[3] = {Vector3::Dot(p, right), Vector3::Dot(p, u), Vector3::Dot(p, f)};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    };
    for (float x : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f}) {
            Vector3 n = inv.MultiplyPoint({x, y, -1}), fa = inv.MultiplyPoint({x, y, 1});
            const float dn = Vector3::Dot(n - camPos, forward), df = Vector3::Dot(fa - camPos, forward);
            const float t = df - dn > 1e-4f ? Mathf::Clamp01((kShadowDistance - dn) / (df - dn)) : 1.0f;
            take(n);
            take(n + (fa - n) * t);
        }
    // Casters between the sun and the view (the tower, a gate's beam) still cast into it.
    lo[2] -= 40.0f;
    // Whole texels: the map's grid stays put in the world while the camera moves, so the edges
    // of shadows do not crawl.
    for (int k = 0; k < 2; ++k) {
        const float texel = std::max(hi[k] - lo[k], 1.0f) / static_cast<float>(kShadowSize);
        lo[k] = std::floor(lo[k] / texel) * texel;
        hi[k] = lo[k] + texel * static_cast<float>(kShadowSize);
    }
    // Rows of the world-to-box matrices: x and y to [0, 1] over the box, depth to [0, 1].
    auto box = [&](bool clip) {
        Matrix4 m;
        const Vector3 axes[3] = {right, u, f};
        for (int k = 0; k < 3; ++k) {
            const float scale = 1.0f / std::max(hi[k] - lo[k], 1e-3f);
            const float a = clip ? 2.0f * scale : scale, b = clip ? -2.0f * lo[k] * scale - 1.0f : -lo[k] * scale;
            m.m[k] = axes[k].x * a;
            m.m[4 + k] = axes[k].y * a;
            m.m[8 + k] = axes[k].z * a;
            m.m[12 + k] = b;
        }
        m.m[3] = m.m[7] = m.m[11] = 0;
        m.m[15] = 1;
        return m;
    };
    lightViewProj = box(true);
    shadowMatrix = box(false);

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // Back faces only: half the pixels to fill, and the lit side of a solid is never compared
    // with its own depth (no speckles). Ground planes, one-sided, cast nothing.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_FRONT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depth.id);
    currentProgram = depth.id;
    glUniformMatrix4fv(depth.lightViewProj, 1, GL_FALSE, lightViewProj.m);
    const MeshDrawing& drawing = BuiltInMeshDrawing();
    size_t first = 0;
    for (const RenderBatch& b : batches) {
        if (b.lit && !b.instances.empty()) {
            // A shadow is soft and small: the stand-in with fewer sides casts the same one.
            const int mi = drawing.Far(b.mesh) >= 0 ? drawing.Far(b.mesh) : b.mesh;
            const GpuMesh& g = meshes[static_cast<size_t>(mi)];
            glBindVertexArray(g.vao);
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
            const GLsizei stride = sizeof(InstanceData);
            const size_t base = first * sizeof(InstanceData);
            glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(InstanceData, row0)));
            glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(InstanceData, row1)));
            glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(InstanceData, row2)));
            glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(b.instances.size()));
            ++stats.drawCalls;
        }
        first += b.instances.size();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glCullFace(GL_BACK);
    BindTarget();
    shadowsThisFrame = true;
}

void RenderSystem::Impl::DrawTransparent() {
    if (transparent.empty()) return;
    // Blending needs what lies behind to be drawn first. The stable sort keeps items at equal
    // depth in the order they were gathered, so they do not swap from frame to frame.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const TransparentItem& a, const TransparentItem& b) { return a.depth > b.depth; });
    // Filled after the sort, so that index i in `transparent` is also instance i in the buffer.
    upload.clear();
    for (const TransparentItem& t : transparent) upload.push_back(t.data);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(upload.size() * sizeof(InstanceData)), upload.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_DEPTH_TEST);
    // Tested against the solid world but not written, so one see-through surface does not hide
    // another.
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    // The sprite passes since the opaque one have bound their own programs; this also resets the
    // cached program.
    SetMeshUniforms();
    // Far to near, in runs of the same mesh and shading.
    for (size_t i = 0; i < transparent.size();) {
        // The order A, A, B, A takes three draws. Joining the last A to the first two would draw
        // it before B and break the far-to-near order.
        size_t j = i + 1;
        while (j < transparent.size() && transparent[j].mesh == transparent[i].mesh && transparent[j].lit == transparent[i].lit)
            ++j;
        DrawInstances(transparent[i].mesh, transparent[i].lit, i, j - i);
        i = j;
    }
    glDepthMask(GL_TRUE);
}

void RenderSystem::Impl::DrawBlobShadows() {
    if (BlobShadow::Live().empty()) return;
    // A cool dark: shade under things on a sunny day reads bluish, never grey.
    static const Color kShade = Color::FromBytes(12, 18, 40);
    // Flushes what was waiting, so the blob flag set next applies to shadows alone.
    BeginSprites(viewProj);
    spritesBlob = true;
    for (const BlobShadow* b : BlobShadow::Live()) {
        if (b->strength <= 0 || b->size.x <= 0 || b->size.y <= 0) continue;
        const Transform* t = b->transform();
        // The patch lies level and keeps just the object's heading, however the object is tilted.
        Vector3 fwd = t->forward();
        fwd.y = 0;
        if (fwd.sqrMagnitude() < 1e-6f) {
            // An object pointing straight up or down has no heading of its own, so one is derived
            // from its right axis; if that fails too, the world's forward is used.
            fwd = Vector3::Cross(t->right(), Vector3::up());
            fwd.y = 0;
        }
        fwd = fwd.sqrMagnitude() < 1e-6f ? Vector3::forward() : fwd.normalized();
        const Vector3 side = Vector3::Cross(Vector3::up(), fwd);
        // Half sizes: size.x runs across the heading and size.y along it.
        const Vector3 ax = side * (b->size.x * 0.5f), az = fwd * (b->size.y * 0.5f);
        Vector3 c = t->position() - Vector3(0, b->drop, 0);
        // A little towards the camera, so the patch stays above a ground that slopes under it.
        c = c + (camPos - c).normalized() * 0.08f;
        Color col = kShade;
        col.a = Mathf::Clamp01(b->strength);
        // The corners' uv from 0 to 1 is what the blob shader measures the distance from the
        // centre with; it returns before reading the texture.
        SpriteQuad(c - ax - az, c + ax - az, c + ax + az, c - ax + az, {0, 0}, {1, 1}, col, whiteTex, false);
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Overlapping patches blend instead of cutting each other off.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Draws the patch slightly nearer than it is, so ground in the same plane does not flicker
    // through.
    glPolygonOffset(-1.0f, -2.0f);
    FlushSprites();
    spritesBlob = false;
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

void RenderSystem::Impl::DrawLines() {
    if (LineRenderer::Live().empty()) return;
    BeginSprites(viewProj);
    for (const LineRenderer* line : LineRenderer::Live()) {
        std::vector<Vector3> pts = line->WorldPoints();
        // Fewer than two points make no segment, and skipping them keeps the divisions by n - 1
        // below valid.
        if (pts.size() < 2) continue;
        const size_t n = pts.size();
        std::vector<Vector3> side(n);
        for (size_t i = 0; i < n; ++i) {
            // The direction runs from the point before to the point after, and at the ends from or
            // to the point itself. With three points that is p1 - p0, p2 - p0 and p2 - p1, so
            // neighbouring segments share an edge at the bend.
            Vector3 tangent = pts[std::min(i + 1, n - 1)] - pts[i == 0 ? 0 : i - 1];
            Vector3 toCam = camPos - pts[i];
            // At right angles to both the line and the ray to the camera, so the ribbon turns its
            // width towards the viewer.
            Vector3 s = Vector3::Cross(tangent, toCam).normalized();
            float t = static_cast<float>(i) / static_cast<float>(n - 1);
            // Half the width at this point: from 2 to 4 over three points gives 1, 1.5 and 2. The
            // share goes by point number, not by length along the line.
            side[i] = s * (Mathf::Lerp(line->startWidth, line->endWidth, t) * 0.5f);
        }
        for (size_t i = 0; i + 1 < n; ++i) {
            float t0 = static_cast<float>(i) / static_cast<float>(n - 1), t1 = static_cast<float>(i + 1) / static_cast<float>(n - 1);
            Color c0 = Color::Lerp(line->startColor, line->endColor, t0);
            Color c1 = Color::Lerp(line->startColor, line->endColor, t1);
            // Two triangles with their own colours at each end of the segment.
            Vector3 a = pts[i] - side[i], b = pts[i] + side[i], c = pts[i + 1] + side[i + 1], d = pts[i + 1] - side[i + 1];
            // The same batch break SpriteQuad makes; the vertices are added by hand because
            // SpriteQuad takes one colour for the whole quad.
            if (spriteTex != whiteTex || spriteAlphaOnly) {
                FlushSprites();
                spriteTex = whiteTex;
                spriteAlphaOnly = false;
            }
            auto v = [](Vector3 p, Color col) { return SpriteVertex{p.x, p.y, p.z, 0.5f, 0.5f, col.r, col.g, col.b, col.a}; };
            sprites.insert(sprites.end(), {v(a, c0), v(b, c0), v(c, c1), v(a, c0), v(c, c1), v(d, c1)});
        }
    }
    glEnable(GL_DEPTH_TEST);
    // Lines write depth, unlike the other sprite passes; the sprite program discards almost
    // transparent pixels, so those leave no depth behind.
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    FlushSprites();
}

void RenderSystem::Impl::DrawParticles() {
    particleQuads.clear();
    // GetQuads appends, so the list must be empty before this loop.
    for (const ParticleSystem* ps : particleSystems) ps->GetQuads(particleQuads);
    if (particleQuads.empty()) return;
    stats.particles = static_cast<int>(particleQuads.size());
    const Vector3 forward = camRot * Vector3::forward();
    // Sorted far to near across the systems together, so particles of two effects that overlap in
    // space still blend in depth order.
    std::sort(particleQuads.begin(), particleQuads.end(), [&](const ParticleQuad& a, const ParticleQuad& b) {
        return Vector3::Dot(a.position - camPos, forward) > Vector3::Dot(b.position - camPos, forward);
    });
    // The camera's own axes make the quads parallel to the screen.
    const Vector3 right = camRot * Vector3::right(), up = camRot * Vector3::up();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    BeginSprites(viewProj);
    // Set after BeginSprites, so a batch left waiting by another pass is not drawn with the blend
    // program.
    spritesBlendOnly = true;
    for (const ParticleQuad& q : particleQuads) {
        Vector3 r = right * (q.size * 0.5f), u = up * (q.size * 0.5f);
        SpriteQuad(q.position - r - u, q.position + r - u, q.position + r + u, q.position - r + u, {0, 0}, {1, 1}, q.color,
                   particleTex, false);
    }
    FlushSprites();
    spritesBlendOnly = false;
    glDepthMask(GL_TRUE);
}

void RenderSystem::Impl::DrawLabels() {
    if (labels.empty() || !haveCamera) return;
    if (!EnsureFont()) return;
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    BeginSprites(viewProj);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const WorldText& label : labels) {
        if (label.text.empty()) continue;
        TextStyle style;
        style.color = label.color;
        style.pivot = label.pivot;
        style.size = label.size;
        TextQuads(label.text, label.localToWorld, style);
    }
    FlushSprites();
    glDepthMask(GL_TRUE);
}

void RenderSystem::Impl::DrawQueued(bool world) {
    if (world) {
        const auto& texts = queue.worldTexts;
        // The font is asked for when there is text to draw, so it is not loaded for an empty
        // queue.
        if (texts.empty() || !EnsureFont()) return;
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        BeginSprites(viewProj);
        for (const QueuedText& t : texts) TextQuads(t.text, t.matrix, t.style);
        FlushSprites();
        glDepthMask(GL_TRUE);
        return;
    }
    const auto& items = queue.screen;
    if (items.empty()) return;
    Matrix4 ortho;
    ortho.m[0] = 2.0f / static_cast<float>(width);
    ortho.m[5] = 2.0f / static_cast<float>(height);
    ortho.m[12] = -1;
    ortho.m[13] = -1;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    BeginSprites(ortho);
    // Without a font the rectangles are still drawn and just the texts are skipped.
    const bool haveFont = EnsureFont();
    // One pass in queue order, so a later item covers an earlier one; there is no depth test in
    // the overlay to decide it.
    for (const ScreenItem& item : items) {
        if (item.isRect)
            SolidQuad({item.min.x, item.min.y, 0}, {item.max.x, item.min.y, 0}, {item.max.x, item.max.y, 0},
                      {item.min.x, item.max.y, 0}, item.color);
        else if (haveFont)
            TextQuads(item.text.text, item.text.matrix, item.text.style);
    }
    FlushSprites();
}

void RenderSystem::Impl::RunHooks(RenderStage stage) {
    // Because of the copy, a hook removed during the run is still called if its turn had not come,
    // and one added waits for the next run of its stage.
    auto list = hooks;  // a hook may add or remove hooks
    for (const Hook& h : list)
        if (h.stage == stage && h.fn) h.fn();
}

// ---------------------------------------------------------------------------------------------
// Sprites
// ---------------------------------------------------------------------------------------------

void RenderSystem::Impl::BeginSprites(const Matrix4& matrix) {
    // Waiting vertices belong to the old matrix, so they have to be drawn before it changes.
    FlushSprites();
    spriteMatrix = matrix;
}

void RenderSystem::Impl::SpriteQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector2 uv0, Vector2 uv1, Color col,
                                    GLuint tex, bool alphaOnly) {
    // A draw can use one texture and one way of reading it, so a change ends the batch. Comparing
    // first keeps a run of glyphs in a single draw.
    if (tex != spriteTex || alphaOnly != spriteAlphaOnly) {
        FlushSprites();
        spriteTex = tex;
        spriteAlphaOnly = alphaOnly;
    }
    auto v = [&](Vector3 p, float u, float w) { return SpriteVertex{p.x, p.y, p.z, u, w, col.r, col.g, col.b, col.a}; };
    // Two triangles, a-b-c and a-c-d, sharing the diagonal; the sprites are drawn without an index
    // buffer.
    sprites.insert(sprites.end(), {v(a, uv0.x, uv0.y), v(b, uv1.x, uv0.y), v(c, uv1.x, uv1.y), v(a, uv0.x, uv0.y),
                                   v(c, uv1.x, uv1.y), v(d, uv0.x, uv1.y)});
}

void RenderSystem::Impl::SolidQuad(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Color col) {
    // Keeps the texture of the open batch, since u = 2 makes the shader skip the lookup. After the
    // first text of a canvas, later rectangles and texts in the same font can thus share one draw
    // and still cover each other in order.
    if (!spriteTex) spriteTex = whiteTex;
    auto v = [&](Vector3 p) { return SpriteVertex{p.x, p.y, p.z, 2.0f, 2.0f, col.r, col.g, col.b, col.a}; };
    sprites.insert(sprites.end(), {v(a), v(b), v(c), v(a), v(c), v(d)});
}

void RenderSystem::Impl::FlushSprites() {
    if (sprites.empty()) return;
    if (!Ensure(spritesBlob ? Program::BlobSprite : spritesBlendOnly ? Program::BlendSprite : Program::Sprite)) {
        sprites.clear();
        return;
    }
    const SpriteProgram& program = spritesBlob ? blobSprite : spritesBlendOnly ? blendSprite : sprite;
    glUseProgram(program.id);
    currentProgram = program.id;
    glUniformMatrix4fv(program.matrix, 1, GL_FALSE, spriteMatrix.m);
    glUniform1i(program.tex, 0);
    glUniform1i(program.alphaOnly, spriteAlphaOnly ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, spriteTex ? spriteTex : whiteTex);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sprites.size() * sizeof(SpriteVertex)), sprites.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(sprites.size()));
    ++stats.drawCalls;
    sprites.clear();
}

bool RenderSystem::Impl::EnsureFont() {
    // A texture made earlier answers at once; a failed attempt also settles it, through fontTried.
    if (fontTex) return true;
    if (fontTried) return false;
    fontTried = true;
    font = Font::Default();
    if (!font) return false;
    // The atlas has one byte of coverage per pixel, hence GL_RED and the alpha-only reading in
    // TextQuads; mipmaps keep small text smooth.
    fontTex = MakeTexture(font->atlasWidth(), font->atlasHeight(), GL_RED, font->atlas().data(), true);
    return true;
}

void RenderSystem::Impl::TextQuads(std::string_view text, const Matrix4& m, const TextStyle& style) {
    // Relies on `font`, so EnsureFont must have returned true first.
    TextLayout layout = font->Layout(text, style.size);
    // Place the box so that its pivot point lands on the origin; lines are centred or flushed
    // like the box, so multi-line labels keep their alignment.
    Vector2 size = layout.max - layout.min;
    // A box from (2, -4) to (42, 16) with a pivot of (0.5, 0.5) gets the offset (-22, -6) and then
    // spans -20 to 20 and -10 to 10, centred on the origin.
    Vector2 offset{-layout.min.x - size.x * style.pivot.x, -layout.min.y - size.y * style.pivot.y};
    for (const GlyphQuad& q : layout.quads) {
        Vector2 a = q.min + offset, b = q.max + offset;
        // Each corner goes through the matrix on the CPU, so texts with different transforms can
        // share a batch.
        SpriteQuad(m.MultiplyPoint({a.x, a.y, 0}), m.MultiplyPoint({b.x, a.y, 0}), m.MultiplyPoint({b.x, b.y, 0}),
                   m.MultiplyPoint({a.x, b.y, 0}), q.uvMin, q.uvMax, style.color, fontTex, true);
        ++stats.glyphs;
    }
}

// ---------------------------------------------------------------------------------------------
// RenderSystem
// ---------------------------------------------------------------------------------------------

RenderSystem::RenderSystem() : impl_(std::make_unique<Impl>()) {}

std::shared_ptr<RenderSystem> RenderSystem::Create(std::string* error) {
    std::shared_ptr<RenderSystem> r(new RenderSystem());
    std::string why;
    if (!r->impl_->Init(why)) {
        if (error) *error = why;
        return nullptr;
    }
    return r;
}

RenderSystem::~RenderSystem() { impl_->Shutdown(); }

RenderSystem* RenderSystem::Active() { return dynamic_cast<RenderSystem*>(Engine::Get().InSlot(SystemSlot::Render)); }

// The draw queue of the renderer drawing this run (TextDrawing.h's functions fill it).
struct RenderQueueAccess {
    static DrawQueue& Of(RenderSystem& r) { return r.impl_->queue; }
};

void RenderSystem::SetViewport(int w, int h) {
    impl_->width = std::max(w, 1);
    impl_->height = std::max(h, 1);
}
void RenderSystem::SetOutput(int w, int h, int x) {
    impl_->outputW = std::max(w, 1);
    impl_->outputH = std::max(h, 1);
    impl_->originX = std::max(x, 0);
}
int RenderSystem::outputWidth() const { return impl_->OutW(); }
int RenderSystem::outputHeight() const { return impl_->OutH(); }
void RenderSystem::SetPostAntiAliasing(bool on) { impl_->postAA = on; }
bool RenderSystem::postAntiAliasing() const { return impl_->postAA; }
int RenderSystem::viewportWidth() const { return impl_->width; }
int RenderSystem::viewportHeight() const { return impl_->height; }
const RenderStats& RenderSystem::stats() const { return impl_->stats; }
bool RenderSystem::CompileAllPrograms(std::string* error) {
    Impl& I = *impl_;
    for (int k = 0; k < static_cast<int>(Impl::Program::Count); ++k) {
        const auto which = static_cast<Impl::Program>(k);
        if (I.ProgramId(which)) continue;
        std::string why;
        if (!I.Build(which, why)) {
            if (error) *error = why;
            return false;
        }
    }
    return true;
}

int RenderSystem::programsCompiled() const {
    int n = 0;
    for (int k = 0; k < static_cast<int>(Impl::Program::Count); ++k) n += impl_->ProgramId(static_cast<Impl::Program>(k)) != 0;
    return n;
}

void RenderSystem::SetShadows(bool on) { impl_->shadowsEnabled = on && impl_->shadowFbo != 0 && impl_->shadowsSupported; }
bool RenderSystem::shadows() const { return impl_->shadowsEnabled; }

int RenderSystem::AddHook(RenderStage stage, std::function<void()> hook) {
    int id = impl_->nextHook++;
    impl_->hooks.push_back({id, stage, std::move(hook)});
    return id;
}

void RenderSystem::RemoveHook(int id) {
    // An unknown id removes nothing.
    std::erase_if(impl_->hooks, [id](const Impl::Hook& h) { return h.id == id; });
}

void RenderSystem::ReadPixels(int x, int y, int w, int h, bool alpha, unsigned char* out) {
    ReadOutputPixels(x + impl_->originX, y, w, h, alpha, out);
}

void RenderSystem::ReadOutputPixels(int x, int y, int w, int h, bool alpha, unsigned char* out) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, w, h, alpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, out);
}

std::vector<RenderBatch> RenderSystem::LastBatches() const {
    // Copies what the last gathering left: opaque batches first, then see-through items as runs of
    // the same mesh and shading, in the order DrawTransparent sorted them. The copies stay valid
    // when the next frame refills the lists.
    std::vector<RenderBatch> out;
    for (const RenderBatch& b : impl_->opaque)
        if (!b.instances.empty()) out.push_back(b);
    for (const Impl::TransparentItem& t : impl_->transparent) {
        // Starts a new run at the first see-through item and wherever mesh or shading changes, so
        // the far-to-near order is kept.
        if (out.empty() || !out.back().transparent || out.back().mesh != t.mesh || out.back().lit != t.lit)
            out.push_back(RenderBatch{t.mesh, t.lit, true, {}});
        out.back().instances.push_back(t.data);
    }
    return out;
}

bool RenderSystem::BeginView() {
    // Opens a frame that the caller fills with DrawBatches and DrawSky. The screen is cleared
    // either way; false means there is no camera and the matrices are not fresh.
    Impl& I = *impl_;
    I.stats = RenderStats{};
    I.shadowsThisFrame = false;
    glViewport(0, 0, I.width, I.height);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return I.SetUpView();
}

void RenderSystem::DrawBatches(const std::vector<RenderBatch>& batches, bool seeThrough) {
    Impl& I = *impl_;
    if (!seeThrough) {
        I.DrawMeshBatches(batches);
    } else if (!batches.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        // Passing false keeps the blend state set here and leaves the shadow map alone. Nothing is
        // sorted, so the batches must already run from far to near.
        I.DrawMeshBatches(batches, false);
        glDepthMask(GL_TRUE);
    }
    glBindVertexArray(0);
}

void RenderSystem::DrawSky() {
    // Uses the view from the last BeginView or DrawFrame.
    impl_->DrawSky();
    glBindVertexArray(0);
}

// ---------------------------------------------------------------------------------------------
// Free functions
// ---------------------------------------------------------------------------------------------

Vector2 MeasureText(std::string_view text, float size) {
    // Works without a renderer, as measuring needs just the font; without one the size is zero.
    auto font = Font::Default();
    return font ? font->Measure(text, size) : Vector2{};
}

void DrawScreenText(std::string_view text, Vector2 position, const TextStyle& style) {
    RenderSystem* active = RenderSystem::Active();
    if (!active || text.empty()) return;
    Matrix4 m;
    m.m[12] = position.x;
    m.m[13] = position.y;
    ScreenItem item;
    item.text = {std::string(text), m, style};
    RenderQueueAccess::Of(*active).screen.push_back(std::move(item));
}

void DrawScreenRect(Vector2 min, Vector2 max, Color color) {
    RenderSystem* active = RenderSystem::Active();
    if (!active) return;
    ScreenItem item;
    item.isRect = true;
    item.min = min;
    item.max = max;
    item.color = color;
    RenderQueueAccess::Of(*active).screen.push_back(std::move(item));
}

void DrawWorldText(std::string_view text, const Matrix4& localToWorld, const TextStyle& style) {
    RenderSystem* active = RenderSystem::Active();
    if (!active || text.empty()) return;
    RenderQueueAccess::Of(*active).worldTexts.push_back({std::string(text), localToWorld, style});
}

