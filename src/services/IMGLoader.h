#pragma once
// The picture behind every player picture slot (the header, the toss screen,
// the score board, list rows): downloads a picture by address over the HTTP
// service, shows it in its image when it arrives, and keeps copies on the
// device so that pictures can be shown without a connection.
//
// Load (LoadIMG(url, offline)), one per call, none queued or cancelled by a
// newer one (the later finish wins):
//   1. the preloader is hidden;
//   2. offline: the kept copy is shown at once (else the default picture);
//   3. the address (SessionConstants::CheckURLContain) is requested;
//   4. a failed request changes nothing: the slot keeps what it shows;
//   5. an answer that is no readable picture is logged, and the slot shows the
//      default picture unless it already shows a real one;
//   6. a picture: the preloader is shown, isLoaded is set, the picture is
//      written to its copy (temporary file, then rename) and shown; a loader
//      tagged "ProfilePic" also makes it the player's picture (GS userInfo.PP)
//      and tells the avatar screen.
//
// Copies: the player's own picture (isOwnPicture) is kept in the one file
// "testTexture.png" of the data folder; every other picture is kept by its
// address, so an opponent's picture never takes the place of the player's.
// Only http(s) addresses are fetched, answers above kMaxPictureBytes fail.
//
// The loader and its image node each have a life: a completion that arrives
// after either is gone, or after the loader was disabled, is dropped. While
// the preloader is enabled it turns by -2 degrees a frame.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/Picture.h"
#include "engine/Object.h"
#include "engine/services/Http.h"
#include "services/IMGLoaderPng.h"

namespace engine::ui {
class Node;
}

class IMGLoader : public engine::Object {
  public:
    static constexpr std::size_t kMaxPictureBytes = 4u * 1024u * 1024u;
    static constexpr std::string_view kOfflineFile = "testTexture.png";
    static constexpr std::string_view kProfileTag = "ProfilePic";
    static constexpr float kPreloaderStep = -2;  // degrees a frame
    static constexpr int kCachedPictures = 64;   // pictures kept by address

    // `icon` shows the picture (an image is added when it has none);
    // `preloader` is the turning graphic, may be null.
    explicit IMGLoader(engine::ui::Node& icon, engine::ui::Node* preloader = nullptr);
    ~IMGLoader() override;

    engine::ui::Node* preloader = nullptr;
    engine::ui::Node* _rectLoader = nullptr;
    bool isLoaded = false;
    std::string tag;            // "ProfilePic" on the avatar screen's picture
    bool isOwnPicture = false;  // the signed-in player's picture

    // The image node, or null once it has been destroyed.
    engine::ui::Node* icon() const;
    // Enabled, and its image node exists and is active in the tree.
    bool enabled() const;
    // Disabling stops every running load (their answers are dropped).
    void SetEnabled(bool on);

    void LoadIMG(std::string_view url, bool offline);
    // Shows the picture at once and hides the preloader.
    void LoadIMG(const Picture& sprite);
    void ShowPreLoader(bool show);

    // What the slot shows now.
    const Picture& picture() const { return shown_; }
    int runningLoads() const { return running_; }

    // Reads a downloaded picture; unset: our PNG decoder. A platform with a
    // decoder for more formats may set it.
    using Decoder =
        std::function<std::optional<pictures::Pixels>(std::string_view bytes, std::string* error)>;
    static inline Decoder decoder;
    // The avatar screen's UpdateProfilePic, told when a "ProfilePic" loader got a picture.
    static inline std::function<void(const Picture&)> onProfilePicture;

    // Where the copies are kept.
    static std::string OfflinePicturePath();
    static std::string CachedPicturePath(std::string_view url);

  private:
    void Show(const Picture& picture);
    void ShowDefault();
    void ShowKeptCopy();
    void Arrived(const engine::HttpResult& result, const std::string& url, int generation);
    bool Keep(const std::string& path, const std::string& bytes, const pictures::Pixels& pixels);

    engine::ui::Node* icon_;
    engine::Life iconLife_;
    engine::Life preloaderLife_;
    bool enabled_ = true;
    int generation_ = 0;
    int running_ = 0;
    bool showsRealPicture_ = false;
    Picture shown_;
};
