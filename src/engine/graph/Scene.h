#pragma once
// One 3D view: a tree of nodes under `root`, its cameras (camera nodes anywhere
// in the tree) and its light. A headless run keeps a Scene and no renderer.

#include <vector>

#include "engine/graph/Camera.h"
#include "engine/graph/Node.h"

namespace engine::graph {

struct DirectionalLight {
    Vec3 direction{-0.35f, -1.f, 0.25f};  // the way the light travels
    Color color{1, 0.97f, 0.92f, 1};
    float intensity = 0.85f;
};

class Scene {
  public:
    Scene();

    Node& root() { return root_; }
    const Node& root() const { return root_; }

    DirectionalLight light;
    Color ambient{0.38f, 0.40f, 0.45f, 1};

    // Active cameras in drawing order (increasing depth, then tree order).
    std::vector<Camera*> cameras() const;
    // The active camera tagged "MainCamera", else the first active camera; nullptr if none.
    Camera* mainCamera() const;
    // Gives every camera the size of the view (the window's drawable size).
    void SetViewSize(int width, int height);

    Node* Find(std::string_view name) const { return root_.Find(name); }
    Node* FindWithTag(std::string_view tag) const { return root_.FindWithTag(tag); }

  private:
    Node root_;
};

}  // namespace engine::graph
