/*
 * Fills the physics world and the drawn scene of a match from one settings record, then makes and
 * removes each rally's ball in both. The colliders are built first and the nodes second. Nothing
 * here links a collider to its node: they line up because both builders take sizes and heights
 * from settings_. InstantiateBall relies on touch_ and balls_ from those builds and returns a body
 * and node pair, which the caller keeps and gives back to DestroyBall.
 */
#include "match/MatchScene.h"

#include <memory>

#include "engine/Log.h"
#include "engine/graph/CourtMeshes.h"
#include "engine/graph/Primitives.h"
#include "engine/graph/TextureNames.h"

namespace {

using engine::Color;
using engine::Quat;
using engine::Vec3;
namespace graph = engine::graph;
namespace physics = engine::physics;
namespace textures = engine::graph::textures;

// Rally start positions of the rackets.
constexpr Vec3 kLocalRacketStart{7.5f, 2.1f, 0};
constexpr Vec3 kOppRacketStart{-7.5f, 2.1f, 0};

// The mesh pointer comes by value, so several nodes can share one mesh, as the table models and
// the two rackets do.
graph::Node& MeshNode(graph::Node& parent, std::string name, graph::MeshPtr mesh,
                      std::vector<graph::Material> materials, Vec3 position) {
    graph::Node& node = parent.Create(std::move(name));
    node.setMesh(std::move(mesh));
    node.setMaterials(std::move(materials));
    node.setLocalPosition(position);
    return node;
}

}  // namespace

// The settings are copied first, since both builders and InstantiateBall read settings_; later
// changes to the caller's record have no effect here.
MatchScene::MatchScene(const MatchSettings& settings) : settings_(settings) {
    BuildWorld();
    BuildGraph();
}

MatchScene::~MatchScene() = default;

void MatchScene::BuildWorld() {
    const MatchSettings& s = settings_;
    world_.SetGravity(s.gravity);

    physics::PlaneDesc floor;
    floor.name = "TennisCourt";
    floor.point = {0, s.floorHeight, 0};
    floor.material = s.floorMaterial;
    floor_ = world_.AddPlane(floor);

    physics::BoxDesc table;
    table.name = "Plane";
    // Boxes are given by centre and half sizes: with the top at 1.3 and thickness 0.1 the centre
    // is at 1.25, so the box spans 1.2 to 1.3 and its upper face is the playing surface.
    table.centre = {0, s.tableTop - s.tableThickness / 2, 0};
    table.halfExtents = {s.tableHalfLength, s.tableThickness / 2, s.tableHalfWidth};
    table.material = s.tableMaterial;
    table_ = world_.AddBox(table);

    physics::BoxDesc net;
    net.name = "net";
    // Stands on the table top: 1.3 + 0.5 / 2 = 1.55, so the net reaches from 1.3 to 1.8.
    net.centre = {0, s.tableTop + s.netHeight / 2, 0};
    net.halfExtents = {s.netHalfThickness, s.netHeight / 2, s.netHalfSpan};
    net.material = s.netMaterial;
    net_ = world_.AddBox(net);

    physics::BoxDesc touch;
    touch.name = kTouchSurfaceName;
    touch.tag = kTouchTag;
    touch.centre = s.touchCentre;
    touch.halfExtents = s.touchHalfExtents;
    touch.layer = kTouchLayer;
    // This is an ordinary box in the same world, so each new ball has to be exempted from it;
    // InstantiateBall does that with this id.
    touch_ = world_.AddBox(touch);
}

void MatchScene::BuildGraph() {
    const MatchSettings& s = settings_;
    graph::Node& root = graph_.root();

    // Arenas: a floor and a back wall each, offline and online looks.
    const char* floors[2] = {textures::kFloorOffline, textures::kFloorOnline};
    const char* walls[2] = {textures::kWallOffline, textures::kWallOnline};
    for (int i = 0; i < 2; ++i) {
        graph::Node& arena = root.Create(i == 0 ? "ArenaOffline" : "ArenaOnline");
        graph::Node& ground =
            MeshNode(arena, "Floor", graph::MakePlane(70, 44, {8, 5}),
                     {graph::Material::Textured(floors[i])}, {0, s.floorHeight, 0});
        ground.setReceivesShadows(true);
        // The walls are 12 high and centred at y = 6, so they stand on y = 0 whatever floorHeight
        // is; a changed floor height needs these positions changed too.
        MeshNode(arena, "WallFar", graph::MakeBox({0.5f, 12, 44}),
                 {graph::Material::Textured(walls[i])}, {-30, 6, 0});
        MeshNode(arena, "WallLeft", graph::MakeBox({70, 12, 0.5f}),
                 {graph::Material::Textured(walls[i])}, {0, 6, -22});
        MeshNode(arena, "WallRight", graph::MakeBox({70, 12, 0.5f}),
                 {graph::Material::Textured(walls[i])}, {0, 6, 22});
        // Only the offline arena starts active; index 0 is offline and 1 online, as stadium()
        // promises.
        arena.SetActive(i == 0);
        stadium_[i] = &arena;
    }

    graph::Node& tables = root.Create("Tables");
    graph::TableShape shape;
    // The mesh takes full sizes where the collider takes halves: 2 * 4.6 = 9.2 long and 5 wide.
    shape.length = 2 * s.tableHalfLength;
    shape.width = 2 * s.tableHalfWidth;
    shape.topHeight = s.tableTop;
    shape.topThickness = s.tableThickness;
    graph::MeshPtr tableMesh = graph::MakeTable(shape);
    // Names and textures count from 1, the array from 0: "Table1" is tables_[0], the one shown at
    // first.
    for (int i = 0; i < kTableModels; ++i) {
        graph::Node& model = MeshNode(tables, "Table" + std::to_string(i + 1), tableMesh,
                                      {graph::Material::Textured(textures::Table(i + 1)),
                                       graph::Material::Colored({0.9f, 0.9f, 0.9f, 1}),
                                       graph::Material::Colored({0.15f, 0.15f, 0.17f, 1})},
                                      {});
        model.setReceivesShadows(true);
        model.SetActive(i == 0);
        tables_[i] = &model;
    }

    graph::NetShape netShape;
    netShape.span = 2 * s.netHalfSpan;
    netShape.height = s.netHeight;
    // Placed at the table top, the lower edge of the net's collider, not at the collider's centre.
    MeshNode(root, "net", graph::MakeNet(netShape),
             {graph::Material::Textured(textures::kNet), graph::Material::Colored(Color::White()),
              graph::Material::Colored({0.2f, 0.2f, 0.2f, 1})},
             {0, s.tableTop, 0});

    graph::MeshPtr racketMesh = graph::MakeRacket();
    std::vector<graph::Material> racketLooks = {graph::Material::Textured(textures::Bat(1)),
                                                graph::Material::Textured(textures::kWood)};
    localRacket_ = &MeshNode(root, "Player", racketMesh, racketLooks, kLocalRacketStart);
    oppRacket_ = &MeshNode(root, "Opponent", racketMesh, racketLooks, kOppRacketStart);
    localRacket_->setShadowRadius(0.35f);
    oppRacket_->setShadowRadius(0.35f);

    camera_ = &root.Create<graph::Camera>("Main Camera");
    camera_->setTag("MainCamera");
    camera_->fieldOfView = s.cameraFieldOfView;
    camera_->setPosition(s.cameraPosition);
    camera_->LookAt(s.cameraLookAt);

    // The centre text stands over the net, facing the camera.
    gameText_ = &root.Create("GameText");
    gameText_->setPosition({1.5f, 3.6f, 0});
    gameText_->setRotation(graph::LookRotation({-1, 0, 0}));
    graph::Text3D text;
    text.characterSize = 0.6f;
    text.color = {1, 0.85f, 0.2f, 1};
    gameText_->text() = text;
    // Zero scale keeps the text invisible until its scale is raised.
    gameText_->setLocalScale(Vec3::zero());

    balls_ = &root.Create("Balls");
}

MatchScene::BallObjects MatchScene::InstantiateBall(Vec3 position) {
    // A NaN or infinite coordinate would otherwise enter both the body and the node; the fallback
    // is (5.5, 2.1, 0), on the local half at racket height.
    if (!position.finite()) {
        engine::log::Warning("InstantiateBall: position not finite, the local serve position used");
        position = {5.5f, kLocalRacketStart.y, 0};
    }
    physics::SphereDesc desc;
    desc.name = kBallName;
    desc.position = position;
    desc.radius = settings_.ballRadius;
    desc.mass = settings_.ballMass;
    desc.drag = settings_.ballDrag;
    desc.material = settings_.ballMaterial;
    desc.isKinematic = true;  // frozen until the first stroke
    BallObjects ball;
    ball.body = world_.AddSphere(desc);
    // The touch surface only catches touch rays; balls fly through it.
    world_.IgnoreCollision(ball.body, touch_);

    graph::Node& node =
        MeshNode(*balls_, kBallName, graph::MakeSphere(settings_.ballRadius, 16, 12),
                 {graph::Material::Textured(textures::kBall)}, position);
    node.setShadowRadius(settings_.ballRadius * 1.6f);
    ball.node = &node;
    return ball;
}

// Body and node are checked separately, so a partly filled record is accepted. Clearing the
// caller's record makes a second call harmless, but a copy of it would still hold the removed body
// and node.
void MatchScene::DestroyBall(BallObjects& ball) {
    if (ball.body != physics::BodyId::None) world_.RemoveBody(ball.body);
    if (ball.node) balls_->DestroyChild(ball.node);
    ball = {};
}
