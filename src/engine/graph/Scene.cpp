/*
 * Finds cameras by walking the node tree afresh on each call, so adding or removing a camera node
 * needs no registration.
 */
#include "engine/graph/Scene.h"

#include <algorithm>

namespace engine::graph {

Scene::Scene() : root_("Scene") {}

namespace {
void CollectCameras(Node& node, std::vector<Camera*>& out, bool activeOnly) {
    // An inactive node hides its whole subtree, as in activeInHierarchy.
    if (activeOnly && !node.activeSelf()) return;
    if (Camera* c = node.asCamera()) out.push_back(c);
    for (const auto& child : node.children()) CollectCameras(*child, out, activeOnly);
}
}  // namespace

std::vector<Camera*> Scene::cameras() const {
    std::vector<Camera*> out;
    CollectCameras(const_cast<Node&>(root_), out, true);
    // Stability keeps tree order among cameras of equal depth.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

Camera* Scene::mainCamera() const {
    std::vector<Camera*> all = cameras();
    for (Camera* c : all)
        if (c->tag() == "MainCamera") return c;
    return all.empty() ? nullptr : all.front();
}

void Scene::SetViewSize(int width, int height) {
    std::vector<Camera*> all;
    // Inactive cameras are included, so one switched on later already has the right size.
    CollectCameras(const_cast<Node&>(root_), all, false);
    for (Camera* c : all) c->SetPixelSize(width, height);
}

}  // namespace engine::graph
