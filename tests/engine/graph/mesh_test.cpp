/*
 * Checks generated meshes and the HTML colour parser. One table pairs generators with the sub-mesh
 * count and bounding size expected of them, and a single loop applies the general rules to every
 * row. The other mesh tests follow one sub-mesh's index range to the vertices it uses, compare
 * vertices with a radius, or pass extreme segment counts. The colour test feeds good and bad text
 * to the parser and also watches the output argument.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/graph/CourtMeshes.h"
#include "engine/graph/Material.h"
#include "engine/graph/Primitives.h"
#include "graph_test_util.h"

using namespace engine;
using namespace engine::graph;

namespace {
struct MeshCase {
    const char* name;
    MeshPtr mesh;
    std::size_t subMeshes;
    Vec3 size;
};

// Expected sizes for table, net and racket come from the same shape structs that are passed to the
// generators, so a changed default moves both sides together. Flat shapes have size 0 on one axis:
// y for plane and disc, z for quad.
std::vector<MeshCase> AllMeshes() {
    TableShape t;
    NetShape n;
    RacketShape r;
    return {
        {"box", MakeBox({2, 3, 4}), 1, {2, 3, 4}},
        {"sphere", MakeSphere(0.5f), 1, {1, 1, 1}},
        {"cylinder", MakeCylinder(0.25f, 3), 1, {0.5f, 3, 0.5f}},
        {"plane", MakePlane(30, 20), 1, {30, 0, 20}},
        {"quad", MakeQuad(2, 1), 1, {2, 1, 0}},
        {"disc", MakeDisc(1), 1, {2, 0, 2}},
        {"table", MakeTable(t), 3, {t.length, t.topHeight, t.width}},
        {"net", MakeNet(n), 3, {n.postSize * 2, n.height + 0.08f, n.span + n.postSize * 2.5f}},
        {"racket",
         MakeRacket(r),
         2,
         {r.thickness * 1.8f, r.bladeHalfHeight * 1.9f + r.handleLength, r.bladeHalfWidth * 2}},
    };
}
}  // namespace

TEST(Meshes, EveryGeneratedMeshIsWellFormed) {
    for (const MeshCase& c : AllMeshes()) {
        SCOPED_TRACE(c.name);
        // A failed ASSERT leaves the whole test, so the meshes after this one would not be
        // examined.
        ASSERT_TRUE(c.mesh);
        EXPECT_TRUE(c.mesh->Valid());
        EXPECT_GT(c.mesh->triangleCount(), 0u);
        EXPECT_EQ(c.mesh->subMeshCount(), c.subMeshes);
        // The sub-mesh index counts must add up to the size of the index buffer, so a range that
        // is too short shows as a difference.
        std::size_t covered = 0;
        for (std::size_t i = 0; i < c.mesh->subMeshCount(); ++i) {
            EXPECT_GT(c.mesh->subMesh(i).indexCount, 0u);
            covered += c.mesh->subMesh(i).indexCount;
        }
        EXPECT_EQ(covered, c.mesh->indices.size());
        for (const Vertex& v : c.mesh->vertices) EXPECT_NEAR(v.normal.magnitude(), 1.f, 1e-3f);
        ExpectNear(c.mesh->bounds.size(), c.size, 1e-3f);
    }
}

TEST(Meshes, TableTopIsThePlayingSurfaceAtItsHeight) {
    TableShape shape;
    shape.topHeight = 1.2f;
    MeshPtr table = MakeTable(shape);
    SubMesh top = table->subMesh(0);
    for (std::uint32_t i = top.firstIndex; i < top.firstIndex + top.indexCount; ++i) {
        const Vertex& v = table->vertices[table->indices[i]];
        EXPECT_NEAR(v.position.y, 1.2f, 1e-5f);
        EXPECT_NEAR(v.normal.y, 1.f, 1e-5f);
    }
    EXPECT_NEAR(table->bounds.max().y, 1.2f, 1e-5f);
    EXPECT_NEAR(table->bounds.min().y, 0.f, 1e-5f);  // legs reach the floor
}

TEST(Meshes, SphereVerticesLieOnItsRadius) {
    MeshPtr s = MakeSphere(0.3f, 12, 8);
    for (const Vertex& v : s->vertices) EXPECT_NEAR(v.position.magnitude(), 0.3f, 1e-5f);
}

TEST(Meshes, RacketFacesLookAlongX) {
    MeshPtr r = MakeRacket();
    SubMesh faces = r->subMesh(0);
    for (std::uint32_t i = faces.firstIndex; i < faces.firstIndex + faces.indexCount; ++i) {
        const Vertex& v = r->vertices[r->indices[i]];
        // Normals along +x and -x both count, hence the absolute value.
        EXPECT_NEAR(std::fabs(v.normal.x), 1.f, 1e-5f);
        EXPECT_GE(v.uv.x, 0.f);
        EXPECT_LE(v.uv.x, 1.f);
    }
}

TEST(Meshes, SmallSegmentCountsAreRaisedToAWorkableMinimum) {
    EXPECT_TRUE(MakeSphere(1, 0, 0)->Valid());
    EXPECT_TRUE(MakeCylinder(1, 1, 1)->Valid());
    EXPECT_TRUE(MakeDisc(1, -4)->Valid());
    RacketShape r;
    r.segments = 2;
    EXPECT_TRUE(MakeRacket(r)->Valid());
}

TEST(Material, ParsesHtmlColours) {
    // Two hex digits make one channel, divided by 255: d0 gives 208, 0a gives 10, and 80 as a
    // fourth pair gives alpha 128. With six digits alpha is 1.
    struct Case {
        const char* text;
        bool ok;
        Color color;
    } cases[] = {
        {"#d00a0c", true, {208 / 255.f, 10 / 255.f, 12 / 255.f, 1}},
        {"FFFFFF", true, {1, 1, 1, 1}},
        {"#00000080", true, {0, 0, 0, 128 / 255.f}},
        {"#12345", false, {}},
        {"#gg0000", false, {}},
        {"", false, {}},
        {"red", false, {}},
    };
    for (const Case& c : cases) {
        // No row expects 9s. After bad text they must still be there, so a failed parse may not
        // leave a half-written colour.
        Color out{9, 9, 9, 9};
        EXPECT_EQ(ParseHtmlColor(c.text, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_NEAR(out.r, c.color.r, 1e-6f);
            EXPECT_NEAR(out.g, c.color.g, 1e-6f);
            EXPECT_NEAR(out.b, c.color.b, 1e-6f);
            EXPECT_NEAR(out.a, c.color.a, 1e-6f);
        } else {
            EXPECT_EQ(out, (Color{9, 9, 9, 9}));
        }
    }
}
