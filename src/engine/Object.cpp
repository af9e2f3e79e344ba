/*
 * Creates the process-wide owner on first use and returns that same object afterwards.
 */
#include "engine/Object.h"

namespace engine {

const Object& Object::Process() {
    static const Object process;
    return process;
}

}  // namespace engine
