/*
 * Builds a still match scene under the root of the caller's Scene and leaves pointers to its main
 * nodes in the view. Both arenas are built and one is activated, so a caller can switch them later
 * through the two arena pointers. The table and net shapes are read from the view itself, so
 * changes to them must be made before the build. The long axis of play is x: the local player and
 * camera are on the positive side, the opponent on the negative.
 */
#include "render/DemoMatchView.h"

#include "engine/graph/Primitives.h"
#include "engine/graph/TextureNames.h"

namespace render {

using namespace engine::graph;
using engine::Color;
using engine::Quat;
using engine::Vec2;
using engine::Vec3;

namespace {
// Both variants share the same geometry and differ only in textures and barrier colour.
Node& BuildArena(Node& parent, const char* name, bool online) {
    Node& arena = parent.Create(name);
    Node& floor = arena.Create("Floor");
    floor.setMesh(MakePlane(60, 60));
    Material floorLook =
        Material::Textured(online ? textures::kFloorOnline : textures::kFloorOffline);
    floorLook.textureScale = {5, 5};
    floor.setMaterials({floorLook});
    floor.setReceivesShadows(true);

    // Low barriers around the playing area, and tall walls further out.
    Material wall = Material::Textured(online ? textures::kWallOnline : textures::kWallOffline);
    // One look serves all four walls, whatever their length.
    wall.textureScale = {6, 1};
    struct Side {
        Vec3 at;
        Vec3 size;
    } sides[] = {
        {{-19, 2.5f, 0}, {0.4f, 5, 36}},
        {{22, 2.5f, 0}, {0.4f, 5, 36}},
        {{0, 2.5f, -18}, {44, 5, 0.4f}},
        {{0, 2.5f, 18}, {44, 5, 0.4f}},
    };
    // The counter gives the nodes distinct names, Wall0 to Wall3, in the order of the table above.
    int i = 0;
    for (const Side& s : sides) {
        Node& w = arena.Create("Wall" + std::to_string(i++));
        w.setMesh(MakeBox(s.size));
        w.setLocalPosition(s.at);
        w.setMaterials({wall});
    }
    Material barrier =
        Material::Colored(online ? Color{0.15f, 0.35f, 0.75f, 1} : Color{0.12f, 0.30f, 0.16f, 1});
    // The sign of z picks both the side and the node's name. A centre height of 0.35 is half of
    // the 0.7 height, just as the walls' 2.5 is half of 5.
    for (float z : {-9.f, 9.f}) {
        Node& b = arena.Create(z < 0 ? "BarrierLeft" : "BarrierRight");
        b.setMesh(MakeBox({26, 0.7f, 0.1f}));
        b.setLocalPosition({0, 0.35f, z});
        b.setMaterials({barrier});
    }
    return arena;
}

Node& BuildRacket(Node& parent, const char* name, int pattern, Color color, Vec3 at, float yaw) {
    Node& r = parent.Create(name);
    r.setMesh(MakeRacket());
    r.setMaterials(
        {Material::Textured(textures::Bat(pattern), color), Material::Textured(textures::kWood)});
    r.setLocalPosition(at);
    r.setLocalRotation(Quat::Euler(0, yaw, 0));
    return r;
}
}  // namespace

void BuildDemoMatchView(DemoMatchView& v, const DemoMatchOptions& o) {
    Node& root = v.scene.root();
    Node& stadium = root.Create("Stadium");
    v.offlineArena = &BuildArena(stadium, "Offline", false);
    v.onlineArena = &BuildArena(stadium, "Online", true);
    // Exactly one arena starts active. The camera's background is chosen from the same option
    // further down, so switching arenas later does not change it.
    v.offlineArena->SetActive(!o.online);
    v.onlineArena->SetActive(o.online);

    v.tableNode = &root.Create("Table");
    v.tableNode->setMesh(MakeTable(v.table));
    v.tableNode->setMaterials({Material::Textured(textures::Table(o.tablePattern)),
                               Material::Colored({0.12f, 0.12f, 0.14f, 1}),
                               Material::Colored({0.45f, 0.46f, 0.5f, 1})});
    v.tableNode->setReceivesShadows(true);

    v.netNode = &root.Create("Net");
    // Overwrites the span the caller may have set: the net is always 0.6 wider than the table, so
    // it must be set before the mesh is made.
    v.net.span = v.table.width + 0.6f;
    v.netNode->setMesh(MakeNet(v.net));
    // Raised to the height of the table top, so a different table shape carries the net with it.
    v.netNode->setLocalPosition({0, v.table.topHeight, 0});
    Material netting = Material::Textured(textures::kNet);
    netting.transparent = true;
    v.netNode->setMaterials({netting, Material::Colored({0.97f, 0.97f, 0.97f, 1}),
                             Material::Colored({0.1f, 0.1f, 0.12f, 1})});

    // The local racket at the right of the player's half, the opponent's across the net.
    v.playerRacket = &BuildRacket(root, "Player", o.batPattern, o.batColor, {7.5f, 2.1f, 1.8f}, 20);
    v.opponentRacket =
        &BuildRacket(root, "Opponent", o.batPattern, o.opponentBatColor, {-7.5f, 2.1f, -1.5f}, -15);

    v.ball = &root.Create("Ball");
    v.ball->setMesh(MakeSphere(0.11f));
    v.ball->setMaterials({Material::Colored({1, 1, 0.97f, 1})});
    v.ball->setLocalPosition(o.ball);
    // Keep this equal to the sphere's radius above, or the shadow no longer matches the ball.
    v.ball->setShadowRadius(0.11f);

    v.camera = &root.Create<Camera>("Main Camera");
    v.camera->setTag("MainCamera");
    v.camera->fieldOfView = 50;
    v.camera->setPosition({14.f, 5.6f, 0});
    // Looks from x = 14 towards negative x and slightly down, past the local racket at 7.5 to the
    // opponent's at -7.5.
    v.camera->LookAt({-1.5f, 0.6f, 0});
    v.camera->backgroundColor =
        o.online ? Color{0.04f, 0.06f, 0.14f, 1} : Color{0.10f, 0.07f, 0.05f, 1};
}

}  // namespace render
