#pragma once
// Picking a photo from the gallery or the camera for the avatar. The answer is
// the picked file's path, delivered on the main thread while the owner lives;
// a cancelled pick delivers nothing. The desktop has no picker and says so.

#include <functional>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

enum class PhotoSource { Gallery, Camera };

class PhotoPicker {
  public:
    using Picked = std::function<void(const std::string& path)>;
    virtual ~PhotoPicker() = default;

    // False when no picker could be opened (nothing will be delivered).
    virtual bool Pick(PhotoSource source, Life owner, Picked picked) = 0;

    // The process's picker (set by the app or a test), or nullptr.
    static PhotoPicker* Current();
    static void SetCurrent(PhotoPicker* picker);
};

// The desktop: no picker; every Pick is logged and refused.
class UnavailablePhotoPicker : public PhotoPicker {
  public:
    bool Pick(PhotoSource source, Life owner, Picked picked) override;
};

// Records requests; the test completes them (tests).
class FakePhotoPicker : public PhotoPicker {
  public:
    bool Pick(PhotoSource source, Life owner, Picked picked) override;
    // Delivers `path` to every waiting request whose owner lives; returns how many got it.
    int Complete(const std::string& path);
    // Forgets the waiting requests (the player backed out).
    void Cancel() { waiting_.clear(); }

    std::vector<PhotoSource> asked;

  private:
    struct Waiting {
        Life owner;
        Picked picked;
    };
    std::vector<Waiting> waiting_;
};

}  // namespace engine
