#pragma once
// Which scene is active, and changing it. Scenes are registered by name with a
// factory (the application registers its six); LoadScene only records the
// request, and the runtime carries it out at the end of the frame (phase 6):
// the old scene's OnDestroy, its destruction, the new scene's creation and
// Build, then the scene-loaded callbacks. A load requested while a scene is
// being changed (for example from a Build) happens at the end of the next
// frame. Owned by the Runtime; reached through SceneManager::Inst.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/CallbackList.h"
#include "engine/Object.h"
#include "engine/Scene.h"

namespace engine {

class SceneManager : public Singleton<SceneManager> {
  public:
    using Factory = std::function<std::unique_ptr<Scene>()>;

    SceneManager() = default;
    ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    // A second registration of a name replaces the first.
    void Register(std::string name, Factory factory);
    bool IsRegistered(std::string_view name) const;

    // Asks for `name` at the end of this frame. An unknown name is logged and
    // ignored; of several requests in one frame the last one wins.
    void LoadScene(std::string_view name);
    bool loadPending() const { return !pending_.empty(); }
    const std::string& pendingSceneName() const { return pending_; }

    Scene* activeScene() const { return active_.get(); }
    // "" before the first scene is loaded.
    std::string activeSceneName() const;

    // Called with the scene's name after each scene has been built.
    void OnSceneLoaded(const Object& owner, std::function<void(const std::string&)> fn);

    // Phase 6: carries out the pending request, if any.
    void ApplyPendingLoad();
    // Destroys the active scene (runtime shutdown).
    void UnloadActive();

  private:
    std::map<std::string, Factory, std::less<>> factories_;
    std::unique_ptr<Scene> active_;
    std::string pending_;
    CallbackList<const std::string&> loaded_;
    bool changing_ = false;
    std::int64_t changes_ = 0;
};

}  // namespace engine
