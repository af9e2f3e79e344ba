#pragma once
// One object of the 3D scene: a name, a place in the tree, a local transform
// (position, rotation, scale relative to the parent) and an active flag, plus
// what it shows: a mesh with one material per sub-mesh, a line, a 3D text.
// A node owns its children; a node's address stays valid until it is removed
// from the tree. The game edits nodes; the renderer only reads them.
//
// Directions follow the game's convention: +x right, +y up, +z forward.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/graph/LineStrip.h"
#include "engine/graph/Material.h"
#include "engine/graph/Matrix4.h"
#include "engine/graph/MeshData.h"
#include "engine/graph/Text3D.h"

namespace engine::graph {

class Camera;

class Node {
  public:
    explicit Node(std::string name = "");
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // ---- tree ----------------------------------------------------------------
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    // A bit index 0..31 tested against a camera's culling mask.
    int layer() const { return layer_; }
    void setLayer(int layer);

    Node* parent() const { return parent_; }
    const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    Node* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }

    // Takes ownership; the child keeps its local transform. Returns the child.
    Node& AddChild(std::unique_ptr<Node> child);
    template <class T = Node, class... Args>
    T& Create(Args&&... args) {
        return static_cast<T&>(AddChild(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    // Detaches a direct child and hands it back (nullptr if it is not ours).
    std::unique_ptr<Node> RemoveChild(Node* child);
    // Destroys a direct child and its subtree; false if it is not ours.
    bool DestroyChild(Node* child);
    void DestroyChildren();
    // Moves this node under `newParent` (nullptr is refused); with keepWorld the
    // world position and rotation stay as they were. False when it would make a cycle
    // or the node has no parent to move from.
    bool SetParent(Node* newParent, bool keepWorld = true);
    bool IsAncestorOf(const Node* other) const;

    // First descendant (depth first, not this node) with the name.
    Node* Find(std::string_view name) const;
    // Path of child names separated by '/', relative to this node ("Racket/Blade").
    Node* FindPath(std::string_view path) const;
    Node* FindWithTag(std::string_view tag) const;
    // The names from the root's child down to this node, joined by '/'.
    std::string path() const;

    // ---- active ----------------------------------------------------------------
    bool activeSelf() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    bool activeInHierarchy() const;

    // ---- transform -------------------------------------------------------------
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 degrees);

    Vec3 position() const;
    void setPosition(Vec3 world);
    Quat rotation() const;
    void setRotation(Quat world);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 degrees);
    Vec3 lossyScale() const;

    Vec3 forward() const;
    Vec3 right() const;
    Vec3 up() const;

    Matrix4 localMatrix() const;
    Matrix4 localToWorldMatrix() const;
    Matrix4 worldToLocalMatrix() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const;  // rotation only
    void Translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }
    // Rotates about the world up axis (or any world axis) by degrees.
    void RotateAround(Vec3 worldAxis, float degrees);
    // Turns the node so that forward points at `target`, keeping `worldUp` up.
    void LookAt(Vec3 target, Vec3 worldUp = Vec3::up());

    // ---- looks -------------------------------------------------------------------
    const MeshPtr& mesh() const { return mesh_; }
    void setMesh(MeshPtr mesh);
    // One material per sub-mesh; a mesh with more sub-meshes than materials
    // reuses the last material.
    std::vector<Material>& materials() { return materials_; }
    const std::vector<Material>& materials() const { return materials_; }
    void setMaterials(std::vector<Material> materials) { materials_ = std::move(materials); }
    // The first material (created white when there is none).
    Material& material();
    const Material* materialFor(std::size_t subMesh) const;
    bool rendererEnabled() const { return rendererEnabled_; }
    void setRendererEnabled(bool on) { rendererEnabled_ = on; }

    std::optional<LineStrip>& line() { return line_; }
    const std::optional<LineStrip>& line() const { return line_; }
    std::optional<Text3D>& text() { return text_; }
    const std::optional<Text3D>& text() const { return text_; }

    // A soft dark disc under the node, projected straight down onto nodes that
    // receive shadows (the ball's shadow on the table and the floor). 0: none.
    float shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(float r) { shadowRadius_ = r < 0 ? 0 : r; }
    bool receivesShadows() const { return receivesShadows_; }
    void setReceivesShadows(bool on) { receivesShadows_ = on; }

    // World-space box around the node's mesh (the eight corners of the mesh's
    // bounds transformed); nullopt without a mesh.
    std::optional<Bounds> worldBounds() const;

    virtual Camera* asCamera() { return nullptr; }
    virtual const Camera* asCamera() const { return nullptr; }

  private:
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    bool active_ = true;

    Vec3 localPosition_;
    Quat localRotation_;
    Vec3 localScale_ = Vec3::one();

    MeshPtr mesh_;
    std::vector<Material> materials_;
    bool rendererEnabled_ = true;
    std::optional<LineStrip> line_;
    std::optional<Text3D> text_;
    float shadowRadius_ = 0;
    bool receivesShadows_ = false;
};

// Visits every node of the subtree (this node first) that is active in the
// hierarchy, depth first, with its local-to-world matrix.
template <class Fn>
void VisitActive(const Node& node, const Matrix4& parentWorld, Fn&& fn) {
    if (!node.activeSelf()) return;
    Matrix4 world = parentWorld * node.localMatrix();
    fn(node, world);
    for (const auto& c : node.children()) VisitActive(*c, world, fn);
}

Quat Inverse(const Quat& q);
Quat LookRotation(Vec3 forward, Vec3 up = Vec3::up());

}  // namespace engine::graph
