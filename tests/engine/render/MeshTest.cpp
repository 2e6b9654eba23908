// The built-in meshes: every face points outwards (drawing culls the others), the shapes have the
// sizes colliders are made for, and a log stays cheap enough to draw by the thousand.
#include <gtest/gtest.h>

#include "engine/render/Mesh.h"

namespace {
// A built-in mesh and the exact bounds it must have. The name is used for the lookup and also as
// the suffix of the generated test's name, so it has to be unique and made of characters
// GoogleTest accepts there.
struct ShapeCase {
    const char* name;
    Vector3 min, max;
    bool closed;  // a solid around its centre (every face's normal points away from it)
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, a
// failure would show the struct as raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class BuiltInMesh : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(BuiltInMesh, HasTheSizeCollidersAreMadeFor) {
    const ShapeCase& c = GetParam();
    const Mesh* m = Meshes::Find(c.name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name, c.name);
    EXPECT_TRUE(m->boundsMin() == c.min) << m->boundsMin().x << " " << m->boundsMin().y << " " << m->boundsMin().z;
    EXPECT_TRUE(m->boundsMax() == c.max) << m->boundsMax().x << " " << m->boundsMax().y << " " << m->boundsMax().z;
}

TEST_P(BuiltInMesh, EveryTriangleWindsAroundItsOutwardNormal) {
    const ShapeCase& c = GetParam();
    const Mesh* m = Meshes::Find(c.name);
    ASSERT_NE(m, nullptr);
    // Has to hold before the loop starts, since each pass reads three indices.
    ASSERT_EQ(m->indices.size() % 3, 0u);
    int degenerate = 0;
    for (size_t i = 0; i < m->indices.size(); i += 3) {
        const MeshVertex &a = m->vertices[m->indices[i]], &b = m->vertices[m->indices[i + 1]],
                         &d = m->vertices[m->indices[i + 2]];
        // The direction of the cross product follows the winding: corners (0,0,0), (1,0,0),
        // (0,1,0) give (0,0,1), and swapping the last two gives (0,0,-1). Its length is twice the
        // triangle's area.
        Vector3 face = Vector3::Cross(b.position - a.position, d.position - a.position);
        // Below an area of about 5e-7 the direction is mostly rounding noise, so the triangle is
        // counted and not tested. The count must still end at zero.
        if (face.sqrMagnitude() < 1e-12f) {
            ++degenerate;
            continue;
        }
        Vector3 centroid = (a.position + b.position + d.position) / 3.0f;
        // Only the sign matters, so the three vertex normals are summed without averaging them.
        EXPECT_GT(Vector3::Dot(face, a.normal + b.normal + d.normal), 0) << c.name << " triangle " << i / 3;
        // A solid around the origin has centroids that point outwards themselves. This catches a
        // face whose winding and normals are both flipped, which the check above lets pass. Plane
        // and Quad lie flat through the origin, where this product is 0, so they are left out.
        if (c.closed) {
            EXPECT_GT(Vector3::Dot(face, centroid), 0) << c.name << " triangle " << i / 3 << " faces inwards";
        }
    }
    EXPECT_EQ(degenerate, 0) << c.name;
    for (const MeshVertex& v : m->vertices) EXPECT_NEAR(v.normal.magnitude(), 1.0f, 1e-4f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Meshes, BuiltInMesh,
                         ::testing::Values(ShapeCase{"Box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
                                           ShapeCase{"Sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
                                           ShapeCase{"Cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
                                           ShapeCase{"Capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
                                           ShapeCase{"Log", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, true},
                                           ShapeCase{"Plane", {-5, 0, -5}, {5, 0, 5}, false},
                                           ShapeCase{"Quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LogMesh, IsAtMost64TrianglesWithBarkAroundAndCutFacesAtTheEnds) {
    const Mesh* log = Meshes::Find("Log");
    ASSERT_NE(log, nullptr);
    EXPECT_LE(log->triangleCount(), 64u);
    int cut = 0, bark = 0;
    for (const MeshVertex& v : log->vertices) {
        // The part value tells the two surfaces of a log apart, with cut faces above one half. A
        // rim position needs a separate vertex for each surface, because the normals there differ.
        if (v.part > 0.5f) {
            ++cut;
            EXPECT_NEAR(std::fabs(v.normal.y), 1.0f, 1e-5f) << "cut faces are the flat ends";
            // A vertex in the middle of a cut face, with uv at the origin, would fail here, so the
            // ends must be built from rim vertices alone.
            EXPECT_NEAR(v.uv.magnitude(), 1.0f, 1e-4f) << "cut-face rim vertices sit on the unit circle of the ring pattern";
        } else {
            ++bark;
            EXPECT_NEAR(v.normal.y, 0.0f, 1e-5f) << "bark faces sideways";
        }
    }
    // Without these two checks, a log lacking one kind of surface would pass the loop untested.
    EXPECT_GT(cut, 0);
    EXPECT_GT(bark, 0);
}

TEST(MeshCatalogue, KnowsEachBuiltInNameAndNothingElse) {
    for (const char* n : {"Box", "Capsule", "Cylinder", "Plane", "Sphere", "Log"}) {
        EXPECT_NE(Meshes::Find(n), nullptr) << n;
        EXPECT_GE(Meshes::IndexOf(n), 0) << n;
    }
    // A miss is null from Find and -1 from IndexOf. Lookup is case-sensitive, and an empty name
    // counts as a miss.
    EXPECT_EQ(Meshes::Find("box"), nullptr) << "names are exact";
    EXPECT_EQ(Meshes::Find(""), nullptr);
    EXPECT_EQ(Meshes::IndexOf("Teapot"), -1);
}
}  // namespace
