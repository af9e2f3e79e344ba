#include "app/PersistentObjects.h"

#include "core/GS.h"

namespace app {

PersistentObjects::PersistentObjects() : gs_(std::make_unique<GS>()) {}

PersistentObjects::~PersistentObjects() = default;

}  // namespace app
