#pragma once
// The persistent game-data object: the process-wide singletons that exist from
// the first scene to the end of the process and survive every scene change.
// Created in dependency order, destroyed in reverse.

#include <memory>

class GS;
class SocketHandler;

namespace app {

class PersistentObjects {
public:
    PersistentObjects();
    ~PersistentObjects();
    PersistentObjects(const PersistentObjects&) = delete;
    PersistentObjects& operator=(const PersistentObjects&) = delete;

private:
    std::unique_ptr<GS> gs_;
    std::unique_ptr<SocketHandler> socket_;
};

}  // namespace app
