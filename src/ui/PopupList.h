#pragma once
// The dialogs that are created per use and destroy themselves (confirmation
// boxes, in-match challenge alerts, the missing-permission dialog) belong to
// the screen that placed them, through one of these lists: destroying the
// screen destroys its dialogs, and a dialog that is done asks its list to
// destroy it. A dialog asks only from a timed call (never from inside the
// click that ended it), so nothing of it runs after it is gone.

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Object.h"

class PopupList;

// A dialog kept by a PopupList.
class Popup : public engine::Object {
  public:
    ~Popup() override = default;

  protected:
    explicit Popup(PopupList& list) : list_(list) {}
    // Destroys this dialog now; return at once after calling it.
    void DestroySelf();

  private:
    PopupList& list_;
};

class PopupList {
  public:
    PopupList() = default;
    PopupList(const PopupList&) = delete;
    PopupList& operator=(const PopupList&) = delete;

    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto popup = std::make_unique<T>(*this, std::forward<Args>(args)...);
        T& ref = *popup;
        popups_.push_back(std::move(popup));
        return ref;
    }

    void Destroy(const Popup* popup) {
        auto it = std::find_if(popups_.begin(), popups_.end(),
                               [popup](const auto& p) { return p.get() == popup; });
        if (it == popups_.end()) return;
        std::unique_ptr<Popup> gone = std::move(*it);
        popups_.erase(it);
    }
    void Clear() { popups_.clear(); }

    std::size_t size() const { return popups_.size(); }
    // The live dialogs of one kind, oldest first.
    template <class T>
    std::vector<T*> Of() const {
        std::vector<T*> out;
        for (const auto& p : popups_)
            if (auto* t = dynamic_cast<T*>(p.get())) out.push_back(t);
        return out;
    }

  private:
    std::vector<std::unique_ptr<Popup>> popups_;
};

inline void Popup::DestroySelf() {
    list_.Destroy(this);
}
