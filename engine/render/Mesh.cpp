// Built-in meshes.
//
//   Mesh        bounds, adding vertices and triangles
//   MeshBuilder the shapes
//   Meshes      the catalogue of built-in meshes by name
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <map>

// ---------------------------------------------------------------------------------------------
// Mesh
// ---------------------------------------------------------------------------------------------

Vector3 Mesh::boundsMin() const {
    // There is no first vertex to start from in an empty mesh, so it reports a zero point.
    if (vertices.empty()) return {};
    // Starting from a real vertex, not from zero, keeps the bounds right for a mesh that lies
    // wholly on one side of the origin.
    Vector3 m = vertices[0].position;
    for (const MeshVertex& v : vertices)
        for (int i = 0; i < 3; ++i) m[i] = std::min(m[i], v.position[i]);
    return m;
}

Vector3 Mesh::boundsMax() const {
    if (vertices.empty()) return {};
    Vector3 m = vertices[0].position;
    for (const MeshVertex& v : vertices)
        for (int i = 0; i < 3; ++i) m[i] = std::max(m[i], v.position[i]);
    return m;
}

// Appends without looking for an equal vertex, so two faces can share a position and still keep
// their own normals. The returned index is what AddTriangle takes.
uint32_t Mesh::AddVertex(Vector3 p, Vector3 n, Vector2 uv, float part) {
    vertices.push_back({p, n, uv, part});
    return static_cast<uint32_t>(vertices.size() - 1);
}

// The three vertices must have been added already, because their positions and normals decide the
// order in which the indices are stored.
void Mesh::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    // The shapes give their vertices in whatever order is natural to walk; the winding is made to
    // agree with the normals here, so every built-in mesh faces outwards by construction.
    const Vector3 pa = vertices[a].position, pb = vertices[b].position, pc = vertices[c].position;
    Vector3 face = Vector3::Cross(pb - pa, pc - pa);
    Vector3 normal = vertices[a].normal + vertices[b].normal + vertices[c].normal;
    // A face pointing against its summed normals is turned by swapping two corners. In Plane, the
    // corners (-5,0,-5), (5,0,-5), (5,0,5) give a cross product of (0,-100,0) against normals
    // pointing up, so b and c change places. A triangle without area gives 0 and is stored as it
    // came.
    if (Vector3::Dot(face, normal) < 0) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
}

// ---------------------------------------------------------------------------------------------
// MeshBuilder
// ---------------------------------------------------------------------------------------------

namespace {
constexpr float kTau = 2.0f * Mathf::PI;

// A flat quad from its four corners in order around the face.
void AddFace(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, float part = 0) {
    // Each face gets four vertices of its own; sharing them with a neighbouring face would force
    // one normal on both and lose the flat shading.
    uint32_t i0 = m.AddVertex(a, n, {0, 0}, part);
    uint32_t i1 = m.AddVertex(b, n, {1, 0}, part);
    uint32_t i2 = m.AddVertex(c, n, {1, 1}, part);
    uint32_t i3 = m.AddVertex(d, n, {0, 1}, part);
    // The quad is split along the diagonal from a to c, so the corners must go round the face; a
    // crossed order would make the halves overlap.
    m.AddTriangle(i0, i1, i2);
    m.AddTriangle(i0, i2, i3);
}

// A disc of `sides` corners at height y facing `ny` (+1 up, -1 down), as a polygon fan without a
// centre vertex (sides - 2 triangles). uv holds the point on the unit disc, for ring patterns.
void AddDisc(Mesh& m, int sides, float radius, float y, float ny, float part) {
    // The mesh may already hold other parts, such as a tube, so the fan's indices count from here.
    uint32_t first = static_cast<uint32_t>(m.vertices.size());
    for (int i = 0; i < sides; ++i) {
        float a = kTau * static_cast<float>(i) / static_cast<float>(sides);
        float c = std::cos(a), s = std::sin(a);
        m.AddVertex({c * radius, y, s * radius}, {0, ny, 0}, {c, s}, part);
    }
    // Each triangle joins the first corner to two neighbouring ones. With 12 sides, i runs from 1
    // to 10 and gives 10 triangles; fewer than 3 sides give none.
    for (int i = 1; i + 1 < sides; ++i)
        m.AddTriangle(first, first + static_cast<uint32_t>(i), first + static_cast<uint32_t>(i + 1));
}

// The side of a cylinder from y0 to y1, smooth-shaded.
void AddTube(Mesh& m, int sides, float radius, float y0, float y1, float part) {
    uint32_t first = static_cast<uint32_t>(m.vertices.size());
    // One column more than there are sides: the last lies on the first but has u = 1 instead of 0,
    // so the texture does not run backwards across the closing side.
    for (int i = 0; i <= sides; ++i) {
        float u = static_cast<float>(i) / static_cast<float>(sides);
        float a = kTau * u;
        Vector3 n{std::cos(a), 0, std::sin(a)};
        m.AddVertex({n.x * radius, y0, n.z * radius}, n, {u, 0}, part);
        m.AddVertex({n.x * radius, y1, n.z * radius}, n, {u, 1}, part);
    }
    for (int i = 0; i < sides; ++i) {
        // Columns are stored as bottom, top pairs, so even offsets are at y0 and odd ones at y1.
        // Side 2 starts at offset 4 and uses 4, 5, 7 and 6.
        uint32_t b = first + static_cast<uint32_t>(2 * i);
        m.AddTriangle(b, b + 1, b + 3);
        m.AddTriangle(b, b + 3, b + 2);
    }
}
}  // namespace

namespace MeshBuilder {

Mesh Box() {
    Mesh m;
    m.name = "Box";
    const float h = 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sgn : {1.0f, -1.0f}) {
            // The two other axes follow by wrapping round: for axis 1 (y) and sign -1, n is
            // (0,-1,0), u is z and v is x, giving a face centred on (0,-0.5,0).
            Vector3 n{}, u{}, v{};
            n[axis] = sgn;
            u[(axis + 1) % 3] = 1;
            v[(axis + 2) % 3] = 1;
            Vector3 c = n * h;
            // The corner order is the same for both signs, so one face of each opposite pair comes
            // in wound inwards and relies on AddTriangle to turn it.
            AddFace(m, c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h, n);
        }
    return m;
}

Mesh Plane() {
    Mesh m;
    m.name = "Plane";
    const float h = 5.0f;
    AddFace(m, {-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, Vector3::up());
    return m;
}

Mesh Quad() {
    Mesh m;
    m.name = "Quad";
    AddFace(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, Vector3::back());
    return m;
}

Mesh Sphere(int segments, int rings) {
    Mesh m;
    m.name = "Sphere";
    // Both loops include their end value, giving rings + 1 rows of segments + 1 vertices, with the
    // seam column doubled for its u. Both counts are divisors and must be above zero.
    for (int r = 0; r <= rings; ++r) {
        float v = static_cast<float>(r) / static_cast<float>(rings);
        float phi = Mathf::PI * v;  // from the top pole down
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float theta = kTau * u;
            Vector3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            // On a sphere around the origin the normal is also the direction to the point, so
            // scaling it by the radius 0.5 gives the position.
            m.AddVertex(n * 0.5f, n, {u, 1 - v});
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
            // All vertices of a pole row lie on one point, so one triangle of each quad there
            // would have no area. This one is left out at the top and the next one at the bottom:
            // 20 segments and 12 rings give 480 - 40 = 440 triangles.
            if (r > 0) m.AddTriangle(a, a + 1, a + row + 1);
            if (r + 1 < rings) m.AddTriangle(a, a + row + 1, a + row);
        }
    return m;
}

Mesh Cylinder(int sides) {
    Mesh m;
    m.name = "Cylinder";
    // The tube and the discs have separate vertices along the rim, which keeps a hard edge between
    // the round side and the flat ends.
    AddTube(m, sides, 0.5f, -1.0f, 1.0f, 0);
    AddDisc(m, sides, 0.5f, 1.0f, 1.0f, 0);
    AddDisc(m, sides, 0.5f, -1.0f, -1.0f, 0);
    return m;
}

Mesh Capsule(int segments, int capRings) {
    Mesh m;
    m.name = "Capsule";
    // Rings from the top pole to the bottom pole; the two hemispheres are 0.5 apart from the
    // middle, so the whole is 2 tall.
    std::vector<std::pair<float, float>> rings;  // (polar angle, centre offset in y)
    // The equator ends up in the list twice, at y 0.5 here and at -0.5 from the next loop; the
    // strip between those two rings is the straight side. With 5 cap rings that makes 12 rings.
    for (int r = 0; r <= capRings; ++r) rings.push_back({0.5f * Mathf::PI * r / capRings, 0.5f});
    // The cast matters: r / capRings in whole numbers would be 0 until the last ring.
    for (int r = 0; r <= capRings; ++r) rings.push_back({0.5f * Mathf::PI * (1.0f + static_cast<float>(r) / capRings), -0.5f});
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (size_t r = 0; r < rings.size(); ++r) {
        auto [phi, cy] = rings[r];
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / static_cast<float>(segments);
            float theta = kTau * u;
            Vector3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            Vector3 p = n * 0.5f + Vector3{0, cy, 0};
            // v follows the height, not the ring number, so the texture is not squeezed at the
            // caps: y = -1 gives 0 and y = 1 gives 1.
            m.AddVertex(p, n, {u, (p.y + 1.0f) * 0.5f});
        }
    }
    const int last = static_cast<int>(rings.size()) - 1;
    for (int r = 0; r < last; ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = static_cast<uint32_t>(r) * row + static_cast<uint32_t>(s);
            if (r > 0) m.AddTriangle(a, a + 1, a + row + 1);
            if (r + 1 < last) m.AddTriangle(a, a + row + 1, a + row);
        }
    return m;
}

Mesh Log(int sides) {
    Mesh m;
    m.name = "Log";
    AddTube(m, sides, 0.5f, -1.0f, 1.0f, 0);
    // The discs carry part 1 while the tube carries 0; apart from its name and side count, this is
    // what sets a log apart from Cylinder.
    AddDisc(m, sides, 0.5f, 1.0f, 1.0f, 1);
    AddDisc(m, sides, 0.5f, -1.0f, -1.0f, 1);
    return m;
}

}  // namespace MeshBuilder

// ---------------------------------------------------------------------------------------------
// Meshes
// ---------------------------------------------------------------------------------------------

namespace {
constexpr int kFarLogSides = 8;
constexpr int kFarSphereSegments = 14, kFarSphereRings = 8;
struct Catalogue {
    std::vector<std::string> names;
    std::vector<Mesh> meshes;
    Catalogue() {
        Mesh far = MeshBuilder::Log(kFarLogSides);
        far.name = "LogFar";
        far.nearToFar = true;
        far.litAtVertices = true;
        Mesh log = MeshBuilder::Log();
        log.farStandIn = far.name;
        log.nearToFar = true;
        // A sphere's outline strays half a pixel from the round one at this size, which the
        // smoothing pass hides; its light stays worked out per pixel. The clouds and the balls
        // are most of the triangles of a level's sky.
        Mesh farSphere = MeshBuilder::Sphere(kFarSphereSegments, kFarSphereRings);
        farSphere.name = "SphereFar";
        Mesh sphere = MeshBuilder::Sphere();
        sphere.farStandIn = farSphere.name;
        sphere.farStandInPixels = 40.0f;
        for (Mesh m : {MeshBuilder::Box(), MeshBuilder::Capsule(), MeshBuilder::Cylinder(), MeshBuilder::Plane(),
                       sphere, log, MeshBuilder::Quad(), far, farSphere}) {
            names.push_back(m.name);
            meshes.push_back(std::move(m));
        }
    }
};
// Built on the first call and constant from then on, so pointers from Find and indices from
// IndexOf stay good while the program runs.
const Catalogue& Cat() {
    static const Catalogue c;
    return c;
}
}  // namespace

const Mesh* Meshes::Find(std::string_view name) {
    int i = IndexOf(name);
    return i < 0 ? nullptr : &Cat().meshes[static_cast<size_t>(i)];
}

const std::vector<std::string>& Meshes::BuiltInNames() { return Cat().names; }

// Names must match exactly, including case: "box" gives -1.
int Meshes::IndexOf(std::string_view name) {
    const auto& n = Cat().names;
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i] == name) return static_cast<int>(i);
    return -1;
}
