#pragma once
// What a button announces at each stage: the notification name and the data
// posted with it.

#include <string>
#include <vector>

namespace engine {
class Object;
}
namespace engine::graph {
class Node;
}

namespace Trelvo::Gaming::Engine {

class _Button;

struct ButtonEventArgs {
    std::string Data;
    engine::graph::Node* Object = nullptr;     // an extra scene object chosen by the scene
    const _Button* Sender = nullptr;           // set by the button when it raises the event
    engine::graph::Node* Container = nullptr;  // the button's own object, likewise
};

struct ButtonEvent {
    std::string Function;  // the notification name (and the receivers' method)
    // Carried for the scenes; the kit plays no sound itself.
    bool IsSound = false;
    int SFXClipNo = -1;
    ButtonEventArgs EventData;
};

using ButtonEvents = std::vector<ButtonEvent>;

}  // namespace Trelvo::Gaming::Engine
