#pragma once
// A scene: the objects of one part of the game ("Menu", "TableTennis", ...).
// The scene object owns everything that lives only while the scene is active
// (its UI tree, 3D objects and screens), so destroying it ends them all and,
// through their lives, every invocation, routine, tween and callback they
// scheduled. Objects not owned by a scene (the persistent game data) survive
// every change of scene.
//
// Hooks, in the order the scene manager calls them:
//   Build()      once, right after the scene has become the active one (the old
//                scene is already destroyed): build the UI tree and 3D objects,
//                create the screens;
//   OnDestroy()  once, just before the scene object is destroyed, while
//                everything it owns still exists.
// Both run at the end of a frame (phase 6), never in the middle of a handler.

#include <string>

#include "engine/Object.h"

namespace engine {

namespace graph {
class Scene;
}

class Scene : public Object {
  public:
    Scene() = default;
    ~Scene() override = default;

    const std::string& name() const { return name_; }

    virtual void Build() {}
    virtual void OnDestroy() {}

    // The 3D view the front end draws under the UI, if the scene has one.
    virtual graph::Scene* view() { return nullptr; }

  private:
    friend class SceneManager;
    std::string name_;
};

}  // namespace engine
