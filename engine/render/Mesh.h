// Meshes: triangle lists kept on the CPU, and the built-in shapes scenes name by string.
//
// Built-in meshes share Unity-like proportions so colliders sized for them fit:
//   "Box"       1 x 1 x 1 cube around the origin
//   "Sphere"    diameter 1
//   "Cylinder"  diameter 1, height 2 along y
//   "Capsule"   diameter 1, height 2 along y (hemispherical ends)
//   "Plane"     10 x 10 in x and z, facing up (+y), one-sided
//   "Log"       a cylinder of the same size with bark on its side and cut faces at both ends;
//               the cut faces are marked (Vertex::part = 1) so shading can draw growth rings there
//   "Quad"      1 x 1 in x and y, facing -z (the camera's side), used for sprites and texts
//   "LogFar"    the log with fewer sides, which the renderer draws for logs that are small on
//               the screen (the cost of a software rasteriser is mostly per triangle)
//   "SphereFar" the sphere with fewer segments and rings, drawn likewise for small spheres
//
// Triangles wind so that the cross product (b - a) x (c - a) points out of the surface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 uv;
    float part = 0;  // 0 the body, 1 a cut face (logs)
};

class Mesh {
public:
    static constexpr const char* kAssetKind = "mesh";

    std::string name;
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle
    // The mesh drawn in this one's place (and for its shadow) where its cross-section is small on
    // the screen: a round mesh with fewer sides. Empty for none.
    std::string farStandIn;
    // The diameter on the screen, in pixels of its height, under which the stand-in is drawn.
    float farStandInPixels = 24.0f;
    // Its instances are drawn near to far, so what a near one hides fails the depth test before it
    // is shaded. Only for meshes with no face that lies in one plane with another's.
    bool nearToFar = false;
    // Lit at its vertices rather than at every pixel: for a mesh only ever drawn a few pixels
    // across, where the light cannot change enough between its corners to be seen.
    bool litAtVertices = false;

    size_t triangleCount() const { return indices.size() / 3; }
    // Axis-aligned bounds in the mesh's own space.
    Vector3 boundsMin() const;
    Vector3 boundsMax() const;

    // Appends a triangle / quad of existing vertex indices.
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    uint32_t AddVertex(Vector3 p, Vector3 n, Vector2 uv, float part = 0);
};

namespace MeshBuilder {
Mesh Box();
Mesh Plane();
Mesh Quad();
Mesh Sphere(int segments = 20, int rings = 12);
Mesh Cylinder(int sides = 20);
Mesh Capsule(int segments = 16, int capRings = 5);
// A log of `sides` bark faces; 12 sides makes 44 triangles.
Mesh Log(int sides = 12);
}  // namespace MeshBuilder

class Meshes {
public:
    // A built-in mesh by name, or null for a name that is not built in.
    static const Mesh* Find(std::string_view name);
    static const std::vector<std::string>& BuiltInNames();
    // Index of a built-in mesh in BuiltInNames(), or -1.
    static int IndexOf(std::string_view name);
};
