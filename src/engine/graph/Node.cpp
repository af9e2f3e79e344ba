/*
 * Keeps the scene tree and turns each node's local transform into world space on demand. Ownership
 * runs downwards through children_, while parent_ is a plain back pointer that AddChild and
 * RemoveChild keep in step. World queries climb parent_ on every call and cache nothing, so moving
 * a parent is seen at once by its whole subtree. World setters convert their value into the
 * parent's space and end in the local setters, which refuse non-finite input.
 */
#include "engine/graph/Node.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Log.h"

namespace engine::graph {

// Conjugate divided by the squared length, so the result is right for quaternions that are not
// unit length too. Near zero length the division would blow up, hence identity.
Quat Inverse(const Quat& q) {
    float n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n < 1e-12f) return Quat::Identity();
    return {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

// Builds an orthonormal basis and converts it to a quaternion. Forward (0,0,1) with up (0,1,0)
// gives r (1,0,0) and u (0,1,0), so the trace is 3, s is 4 and the result is x, y, z 0 and w 1.
Quat LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.sqrMagnitude() < 1e-12f) return Quat::Identity();
    Vec3 r = Cross(up, f).normalized();
    if (r.sqrMagnitude() < 1e-12f) {
        // Forward parallel to up: pick any right angle to forward.
        r = Cross(Vec3{0, 0, 1}, f).normalized();
        // Forward lies along z itself here, so the cross product with z vanished as well; x is
        // then certain to be perpendicular.
        if (r.sqrMagnitude() < 1e-12f) r = Cross(Vec3{1, 0, 0}, f).normalized();
    }
    Vec3 u = Cross(f, r);
    // Columns of the rotation: r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    Quat q;
    float trace = m00 + m11 + m22;
    // Each branch divides by four times one quaternion component, so the branch is picked to keep
    // that component large. Facing (0,0,-1) gives diagonal -1, 1, -1 and trace -1; the m11 branch
    // then has s = 4 and y = 1, a half turn about y.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.f) * 2.f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q;
}

Node::Node(std::string name) : name_(std::move(name)) {}
Node::~Node() = default;

// An invalid layer falls back to 0 rather than keeping the previous one: 32 becomes 0.
void Node::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        log::Warning("graph: layer " + std::to_string(layer) + " of \"" + name_ +
                     "\" is outside 0..31, using 0");
        layer = 0;
    }
    layer_ = layer;
}

// The child must not be null. The returned reference survives later growth of children_, because
// the vector moves the owning pointers and not the nodes.
Node& Node::AddChild(std::unique_ptr<Node> child) {
    child->parent_ = this;
    children_.push_back(std::move(child));
    return *children_.back();
}

std::unique_ptr<Node> Node::RemoveChild(Node* child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const std::unique_ptr<Node>& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    // Ownership is taken out before the erase, which would otherwise destroy the node.
    std::unique_ptr<Node> out = std::move(*it);
    children_.erase(it);
    out->parent_ = nullptr;
    return out;
}

bool Node::DestroyChild(Node* child) {
    // The returned pointer is a temporary, so the child and its subtree die at the end of this
    // statement.
    return RemoveChild(child) != nullptr;
}

void Node::DestroyChildren() {
    // Detach first, so a destructor that looks at the tree sees it consistent.
    auto doomed = std::move(children_);
    // Leaves the list explicitly empty; the old children are destroyed when doomed goes out of
    // scope.
    children_.clear();
}

// The walk starts at the parent of other, so a node is not its own ancestor and null gives false.
// SetParent therefore compares against this separately.
bool Node::IsAncestorOf(const Node* other) const {
    for (const Node* p = other ? other->parent_ : nullptr; p; p = p->parent_)
        if (p == this) return true;
    return false;
}

bool Node::SetParent(Node* newParent, bool keepWorld) {
    // A node without a parent has no owning pointer in the tree that could be handed over, so it
    // cannot be moved.
    if (!newParent || !parent_ || newParent == this || IsAncestorOf(newParent)) {
        log::Warning("graph: cannot move \"" + name_ + "\" under that parent");
        return false;
    }
    if (newParent == parent_) return true;
    // Read before detaching, since both values depend on the old parent chain.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    // self keeps this node alive between the two parents; dropping it would destroy the object
    // whose method is running.
    std::unique_ptr<Node> self = parent_->RemoveChild(this);
    Node& me = newParent->AddChild(std::move(self));
    // Scale is not compensated: a node of local scale 1 moved from a parent scaled 2 to one scaled
    // 1 shrinks from 2 to 1.
    if (keepWorld) {
        me.setPosition(worldPos);
        me.setRotation(worldRot);
    }
    return true;
}

// A child's whole subtree is searched before its next sibling, so a deep match under the first
// child wins over a direct second child.
Node* Node::Find(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
        if (Node* n = c->Find(name)) return n;
    }
    return nullptr;
}

// Takes the first child that matches each part and never backtracks, so with two siblings of one
// name only the first is followed.
Node* Node::FindPath(std::string_view path) const {
    const Node* at = this;
    while (!path.empty()) {
        std::size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Empty parts are skipped, so "/Racket//Blade/" means the same as "Racket/Blade".
        if (part.empty()) continue;
        const Node* next = nullptr;
        for (const auto& c : at->children_) {
            if (c->name_ == part) {
                next = c.get();
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
    }
    // A path that is empty or only slashes names no descendant and yields nullptr, not this node.
    return at == this ? nullptr : const_cast<Node*>(at);
}

Node* Node::FindWithTag(std::string_view tag) const {
    for (const auto& c : children_) {
        if (c->tag_ == tag) return c.get();
        if (Node* n = c->FindWithTag(tag)) return n;
    }
    return nullptr;
}

// The root contributes an empty string, so its name is left out and its children get no leading
// slash.
std::string Node::path() const {
    if (!parent_) return "";
    std::string up = parent_->path();
    return up.empty() ? name_ : up + "/" + name_;
}

bool Node::activeInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->active_) return false;
    return true;
}

namespace {
bool Finite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
Quat Normalized(Quat q) {
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Large finite components can still overflow the squared sum to infinity, so the length is
    // checked as well.
    if (n < 1e-9f || !std::isfinite(n)) return Quat::Identity();
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}
}  // namespace

// A non-finite value would poison every matrix below the node; it is refused.
void Node::setLocalPosition(Vec3 p) {
    if (!p.finite()) {
        log::Warning("graph: ignored a non-finite position for \"" + name_ + "\"");
        return;
    }
    localPosition_ = p;
}

void Node::setLocalRotation(Quat q) {
    if (!Finite(q)) {
        log::Warning("graph: ignored a non-finite rotation for \"" + name_ + "\"");
        return;
    }
    // A zero quaternion passes the finite check and is stored as identity.
    localRotation_ = Normalized(q);
}

void Node::setLocalScale(Vec3 s) {
    if (!s.finite()) {
        log::Warning("graph: ignored a non-finite scale for \"" + name_ + "\"");
        return;
    }
    localScale_ = s;
}

void Node::setLocalEulerAngles(Vec3 d) {
    setLocalRotation(Quat::Euler(d.x, d.y, d.z));
}

Vec3 Node::position() const {
    return parent_ ? parent_->localToWorldMatrix().TransformPoint(localPosition_) : localPosition_;
}

// Undoes the parent's matrix: under an unrotated parent at x = 5 with scale 2, world x = 9 is
// stored as local x = 2.
void Node::setPosition(Vec3 world) {
    setLocalPosition(parent_ ? parent_->worldToLocalMatrix().TransformPoint(world) : world);
}

Quat Node::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Node::setRotation(Quat world) {
    // World rotation is parent times local, so the parent's inverse must be multiplied on the
    // left.
    setLocalRotation(parent_ ? Inverse(parent_->rotation()) * world : world);
}

void Node::setEulerAngles(Vec3 d) {
    setRotation(Quat::Euler(d.x, d.y, d.z));
}

// Multiplies scales axis by axis and ignores rotations, so it is only approximate when a turned
// node sits under an unevenly scaled parent.
Vec3 Node::lossyScale() const {
    Vec3 s = localScale_;
    for (const Node* p = parent_; p; p = p->parent_)
        s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
    return s;
}

Vec3 Node::forward() const {
    return rotation() * Vec3{0, 0, 1};
}
Vec3 Node::right() const {
    return rotation() * Vec3{1, 0, 0};
}
Vec3 Node::up() const {
    return rotation() * Vec3{0, 1, 0};
}

Matrix4 Node::localMatrix() const {
    return Matrix4::TRS(localPosition_, localRotation_, localScale_);
}

// Recomputed up to the root on each call, so the cost grows with depth; VisitActive passes the
// parent's matrix down instead.
Matrix4 Node::localToWorldMatrix() const {
    return parent_ ? parent_->localToWorldMatrix() * localMatrix() : localMatrix();
}

Matrix4 Node::worldToLocalMatrix() const {
    return localToWorldMatrix().Inverse();
}

Vec3 Node::TransformPoint(Vec3 local) const {
    return localToWorldMatrix().TransformPoint(local);
}

Vec3 Node::InverseTransformPoint(Vec3 world) const {
    return worldToLocalMatrix().TransformPoint(world);
}

Vec3 Node::TransformDirection(Vec3 local) const {
    return rotation() * local;
}

void Node::RotateAround(Vec3 worldAxis, float degrees) {
    // Multiplying on the left makes the axis a world axis. The position is untouched, so the node
    // turns in place.
    setRotation(Quat::AngleAxis(degrees, worldAxis) * rotation());
}

void Node::LookAt(Vec3 target, Vec3 worldUp) {
    Vec3 dir = target - position();
    // A target within about 1e-6 units gives no direction, so the rotation stays as it was.
    if (dir.sqrMagnitude() < 1e-12f) return;
    setRotation(LookRotation(dir, worldUp));
}

void Node::setMesh(MeshPtr mesh) {
    if (mesh && !mesh->Valid()) {
        log::Error("graph: mesh \"" + mesh->name + "\" for \"" + name_ +
                   "\" has bad indices; not shown");
        // The previous mesh is dropped too, so a bad mesh shows nothing rather than stale
        // geometry.
        mesh_.reset();
        return;
    }
    mesh_ = std::move(mesh);
}

Material& Node::material() {
    if (materials_.empty()) materials_.emplace_back();
    return materials_.front();
}

// With two materials, sub-mesh 5 gets index 1. The empty check must come first, as size() - 1
// would wrap around.
const Material* Node::materialFor(std::size_t subMesh) const {
    if (materials_.empty()) return nullptr;
    return &materials_[std::min(subMesh, materials_.size() - 1)];
}

std::optional<Bounds> Node::worldBounds() const {
    if (!mesh_) return std::nullopt;
    Matrix4 m = localToWorldMatrix();
    Vec3 lo = mesh_->bounds.min(), hi = mesh_->bounds.max();
    constexpr float inf = std::numeric_limits<float>::infinity();
    Vec3 wlo{inf, inf, inf}, whi{-inf, -inf, -inf};
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose low or high per axis: i = 5 takes high x, low y, high z.
        // Rotation can make any corner the extreme one, so all eight are tested.
        Vec3 c{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        Vec3 w = m.TransformPoint(c);
        wlo = {std::min(wlo.x, w.x), std::min(wlo.y, w.y), std::min(wlo.z, w.z)};
        whi = {std::max(whi.x, w.x), std::max(whi.y, w.y), std::max(whi.z, w.z)};
    }
    return Bounds::FromMinMax(wlo, whi);
}

}  // namespace engine::graph
