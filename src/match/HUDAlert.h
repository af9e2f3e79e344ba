#pragma once
// An alert made from a template of the match layout under the overlay, that
// ends itself. Ending (Destroy) happens once: it cancels every tween,
// invocation and routine of the alert and hides its node, so no later step
// of the alert's own sequence or time-out touches an ended box. The HUD keeps
// its alerts and drops the ended ones (destroying their nodes) once a frame,
// outside the alerts' own button handlers.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Node.h"

class HUDAlert : public engine::Object {
  public:
    // Instantiates `templateName` under `parent` (a missing template is a
    // LayoutError, see Layout::Instantiate).
    HUDAlert(const engine::ui::Layout& layout, std::string_view templateName,
             engine::ui::Node& parent);
    ~HUDAlert() override;

    // The alert's node; null once it is destroyed.
    engine::ui::Node* box() const { return destroyed_ ? nullptr : box_; }
    bool destroyed() const { return destroyed_; }
    int destructions() const { return destructions_; }
    // Ends the alert; a second call does nothing.
    void Destroy();

    // A node below the box by name (LayoutError when the template lacks it);
    // only while the alert has not ended.
    engine::ui::Node& Part(std::string_view name) const;
    // Calls `fn` when the button node `name` below the box is clicked, while the alert lives.
    void OnClick(std::string_view name, std::function<void()> fn);

  private:
    engine::ui::Node* box_ = nullptr;      // null once ended
    engine::ui::Node* boxNode_ = nullptr;  // valid while boxLife_ lives
    engine::Life boxLife_;
    bool destroyed_ = false;
    int destructions_ = 0;
};

// The alerts alive under the overlay.
class HUDAlertList {
  public:
    template <class T>
    T& Add(std::unique_ptr<T> alert) {
        T& ref = *alert;
        alerts_.push_back(std::move(alert));
        return ref;
    }
    // Forgets the ended alerts (never from inside one of their callbacks).
    void Prune();
    std::size_t size() const { return alerts_.size(); }
    HUDAlert* at(std::size_t i) const { return i < alerts_.size() ? alerts_[i].get() : nullptr; }
    void Clear() { alerts_.clear(); }
    // Ended alerts dropped so far, and how many destructions they went through
    // (one each when every alert ends once).
    int dropped() const { return dropped_; }
    int droppedDestructions() const { return droppedDestructions_; }

  private:
    std::vector<std::unique_ptr<HUDAlert>> alerts_;
    int dropped_ = 0;
    int droppedDestructions_ = 0;
};
