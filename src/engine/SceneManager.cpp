/*
 * Keeps a table of scene factories by name and swaps the single active scene on request. A request
 * only leaves its name in pending_; ApplyPendingLoad later takes that name, unloads the old scene,
 * makes and builds the new one, and then tells the listeners. A name must be registered before it
 * is requested.
 */
#include "engine/SceneManager.h"

#include "engine/Log.h"
#include "engine/Owners.h"

namespace engine {

SceneManager::~SceneManager() {
    UnloadActive();
}

void SceneManager::Register(std::string name, Factory factory) {
    if (!factory) {
        log::Error("Scene \"" + name + "\" registered without a factory; ignored");
        return;
    }
    factories_[std::move(name)] = std::move(factory);
}

bool SceneManager::IsRegistered(std::string_view name) const {
    return factories_.find(name) != factories_.end();
}

void SceneManager::LoadScene(std::string_view name) {
    if (!IsRegistered(name)) {
        log::Error("LoadScene: no scene is called \"" + std::string(name) + "\"");
        return;
    }
    if (!pending_.empty() && pending_ != name)
        log::Warning("LoadScene: \"" + std::string(name) + "\" replaces the pending \"" + pending_ +
                     "\"");
    pending_ = std::string(name);
}

std::string SceneManager::activeSceneName() const {
    return active_ ? active_->name() : "";
}

void SceneManager::OnSceneLoaded(const Object& owner, std::function<void(const std::string&)> fn) {
    // A callback added while the callbacks run first hears of the next load.
    loaded_.Add(owner.life(), std::move(fn), 0);
}

void SceneManager::ApplyPendingLoad() {
    if (pending_.empty() || changing_) return;
    const std::string name = std::move(pending_);
    // A moved-from string may hold anything, so it is cleared explicitly. Doing this before any
    // scene code runs also keeps a LoadScene made from OnDestroy or Build as a fresh request.
    pending_.clear();
    auto factory = factories_.find(name);
    if (factory == factories_.end()) return;  // registered names cannot vanish; kept safe

    changing_ = true;
    UnloadActive();
    std::unique_ptr<Scene> scene;
    Factory make = factory->second;  // a Build may re-register this name
    auto create = [&] { scene = make(); };
    // The old scene is gone by now, so a failed factory or a null result leaves no active scene,
    // and the listeners are not called.
    if (!SafeCall(("Creating scene \"" + name + "\"").c_str(), create) || !scene) {
        log::Error("Scene \"" + name + "\" could not be created; no scene is active");
        changing_ = false;
        return;
    }
    scene->name_ = name;
    active_ = std::move(scene);
    log::Info("Scene \"" + name + "\" loaded");
    auto build = [this] { active_->Build(); };
    SafeCall(("Building scene \"" + name + "\"").c_str(), build);
    changing_ = false;
    ++changes_;
    loaded_.Run(changes_, name);
}

void SceneManager::UnloadActive() {
    if (!active_) return;
    // active_ still points to the scene here, so activeScene() works inside OnDestroy.
    auto destroying = [this] { active_->OnDestroy(); };
    SafeCall(("Destroying scene \"" + active_->name() + "\"").c_str(), destroying);
    active_.reset();
}

}  // namespace engine
