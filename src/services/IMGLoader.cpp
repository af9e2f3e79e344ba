/*
 * Shows a picture on a UI image and fetches it over HTTP when given an address. A load can first
 * show the copy on disk, then sends a request; Arrived decodes the answer, Keep writes it to a
 * file, and only then does the image switch to that file's path. The player's own picture has one
 * fixed file, other pictures a cache named by a hash of the address. Life tokens guard the icon
 * and preloader nodes, which may be destroyed before the loader, and a generation number discards
 * answers to loads started before the loader was disabled.
 */
#include "services/IMGLoader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/GS.h"
#include "core/SessionConstants.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/services/DataDir.h"
#include "engine/services/FileStore.h"
#include "engine/services/Printable.h"
#include "engine/ui/Node.h"
#include "services/Avatars.h"

namespace fs = std::filesystem;

namespace {

constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;
constexpr std::string_view kCacheFolder = "pictures";

bool IsWebAddress(std::string_view url) {
    auto starts = [url](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

// A full address is used as it is; a relative one goes below the picture base
// address sent by the configuration.
std::string PictureAddress(std::string_view url) {
    if (IsWebAddress(url)) return std::string(url);
    std::string base =
        SessionConstants::pictureBaseAddress ? SessionConstants::pictureBaseAddress() : "";
    return base + std::string(url);
}

std::optional<pictures::Pixels> Decode(std::string_view bytes, std::string* error) {
    // A decoder that has been set replaces the PNG one entirely; there is no falling back from one
    // to the other.
    if (IMGLoader::decoder) return IMGLoader::decoder(bytes, error);
    return pictures::DecodePng(bytes, error);
}

// Drops the oldest copies kept by address beyond the allowed number.
void PruneCache(const std::string& folder, int keep) {
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::path>> files;
    // With the error code passed, a folder that cannot be opened yields no entries instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        files.emplace_back(entry.last_write_time(ec), entry.path());
    }
    if (static_cast<int>(files.size()) <= keep) return;
    // Pairs sort by write time first, so the oldest come to the front; the path only settles ties.
    std::sort(files.begin(), files.end());
    // With 5 files and keep 3, i runs over 0 and 1, and the two oldest go.
    for (size_t i = 0; i + keep < files.size(); ++i) fs::remove(files[i].second, ec);
}

}  // namespace

IMGLoader::IMGLoader(engine::ui::Node& icon, engine::ui::Node* preloaderNode)
    : preloader(preloaderNode), _rectLoader(preloaderNode), icon_(&icon), iconLife_(icon.life()) {
    // Show writes to the image without checking for it, so it must exist from here on.
    if (!icon.image) icon.image.emplace();
    if (preloader) preloaderLife_ = preloader->life();
    if (!icon.image->sprite.empty()) shown_ = Picture{icon.image->sprite};
    engine::OnUpdate(*this, [this] {
        if (!preloader || !engine::Alive(preloaderLife_) || !preloader->active) return;
        preloader->rotation += kPreloaderStep;
    });
}

IMGLoader::~IMGLoader() = default;

engine::ui::Node* IMGLoader::icon() const {
    // icon_ is a plain pointer and may dangle; the life token tells whether it can still be used,
    // so other methods reach the node through this one.
    return engine::Alive(iconLife_) ? icon_ : nullptr;
}

bool IMGLoader::enabled() const {
    engine::ui::Node* node = icon();
    return enabled_ && node && node->activeInHierarchy();
}

void IMGLoader::SetEnabled(bool on) {
    // Only the step from on to off counts. A load started in generation 0 and answered after an
    // off and on finds generation 1 and is dropped, although the loader is enabled again.
    if (enabled_ && !on) {
        ++generation_;  // the running loads' answers are no longer wanted
        running_ = 0;
    }
    enabled_ = on;
}

std::string IMGLoader::OfflinePicturePath() {
    return engine::DataFile(kOfflineFile);
}

std::string IMGLoader::CachedPicturePath(std::string_view url) {
    // FNV-1a of the address: the same address always finds its copy.
    std::uint64_t hash = 1469598103934665603ull;
    for (char c : url) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // 16 hex digits, ".png" and the closing zero take 21 characters.
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.png", static_cast<unsigned long long>(hash));
    return engine::DataFile(kCacheFolder) + "/" + name;
}

void IMGLoader::ShowPreLoader(bool show) {
    if (preloader && engine::Alive(preloaderLife_)) preloader->active = show;
}

void IMGLoader::Show(const Picture& picture) {
    engine::ui::Node* node = icon();
    if (!node) return;
    node->image->sprite = avatars::SpriteFor(picture);
    // Keeps the picture itself, not the sprite drawn for it, so a default picture stays
    // recognisable as the default.
    shown_ = picture;
}

void IMGLoader::ShowDefault() {
    // The player's own slot never falls back to another player's picture.
    Show(isOwnPicture ? avatars::Player() : SessionConstants::DefaultImage);
    showsRealPicture_ = false;
}

void IMGLoader::LoadIMG(const Picture& sprite) {
    Show(sprite);
    // While this is true, a download that cannot be decoded leaves the shown picture in place
    // instead of putting the default over it.
    showsRealPicture_ = !sprite.isDefault() && !avatars::IsBuiltIn(sprite.key);
    ShowPreLoader(false);
}

void IMGLoader::ShowKeptCopy() {
    std::string path = OfflinePicturePath();
    auto file = engine::files::ReadWholeFile(path);
    if (file.status != engine::files::ReadStatus::Ok) {
        // A missing file is the normal case for a player without a kept picture and is not logged;
        // only a failed read is.
        if (file.status == engine::files::ReadStatus::Failed)
            engine::log::Warning("IMGLoader: the kept picture cannot be read: " + file.error);
        ShowDefault();
        return;
    }
    std::string why;
    // The pixels are thrown away: decoding only proves the file readable before its path becomes
    // the sprite.
    if (!Decode(file.bytes, &why)) {
        engine::log::Warning("IMGLoader: the kept picture is unreadable (" + why +
                             "); the default picture is shown");
        ShowDefault();
        return;
    }
    Show(Picture{path});
    showsRealPicture_ = true;
}

void IMGLoader::LoadIMG(std::string_view url, bool offline) {
    if (!enabled()) return;
    ShowPreLoader(false);
    std::string address = PictureAddress(url);
    // The kept copy only bridges the time until the answer: the code goes on to the request below,
    // whose picture then replaces it.
    if (offline) {
        if (isOwnPicture) {
            ShowKeptCopy();
        } else {
            std::error_code ec;
            std::string cached = CachedPicturePath(address);
            // Unlike the player's own copy, a cached one is only checked for existence, not
            // decoded.
            if (fs::is_regular_file(cached, ec)) {
                Show(Picture{cached});
                showsRealPicture_ = true;
            } else {
                ShowDefault();
            }
        }
    }
    // No address (a player with no picture yet): what is shown stays.
    if (url.empty() || address.empty()) return;
    engine::HttpRequest request;
    request.url = address;
    request.maxBytes = kMaxPictureBytes;
    if (auto refusal = engine::Http::Refusal(request)) {
        engine::log::Info("IMGLoader: " + engine::Printable(address) + " not fetched (" + *refusal +
                          ")");
        return;
    }
    ++running_;
    // Captured by value, so the answer carries the generation its request was sent in.
    int generation = generation_;
    engine::Http::Get(std::move(request), *this,
                      [this, address, generation](engine::HttpResult result) {
                          Arrived(result, address, generation);
                      });
}

void IMGLoader::Arrived(const engine::HttpResult& result, const std::string& url, int generation) {
    // Must come before the count: SetEnabled has already put running_ back to 0, and a late answer
    // would otherwise lower the count of newer loads.
    if (generation != generation_) return;  // disabled meanwhile
    running_ = std::max(0, running_ - 1);
    if (!icon()) {
        engine::log::Info("IMGLoader: the picture of " + engine::Printable(url) +
                          " arrived after its image was destroyed; dropped");
        return;
    }
    // The node may have become inactive in the hierarchy without SetEnabled being called, which
    // leaves the generation unchanged.
    if (!enabled()) return;
    if (!result.ok) {
        engine::log::Info("IMGLoader: " + engine::Printable(url) + " failed: " + result.error);
        // A failed fetch changes nothing on screen; the kept copy or default shown before stays.
        return;
    }
    std::string why;
    std::optional<pictures::Pixels> pixels = Decode(result.body, &why);
    if (!pixels) {
        engine::log::Warning("IMGLoader: " + engine::Printable(url) + " is no readable picture (" +
                             why + ")");
        if (!showsRealPicture_) ShowDefault();
        return;
    }
    ShowPreLoader(true);
    isLoaded = true;
    std::string path = isOwnPicture ? OfflinePicturePath() : CachedPicturePath(url);
    // The sprite is the path of the kept file, so a picture that could not be written cannot be
    // shown and the old one stays.
    if (!Keep(path, result.body, *pixels)) return;
    Show(Picture{path});
    showsRealPicture_ = true;
    if (tag == kProfileTag) {
        // shown_ already holds the new picture, set by Show above, so the session and the listener
        // both receive the kept file's path.
        if (GS::Inst) GS::Inst->userInfo.PP = shown_;
        if (onProfilePicture) onProfilePicture(shown_);
    }
}

bool IMGLoader::Keep(const std::string& path, const std::string& bytes,
                     const pictures::Pixels& pixels) {
    std::string error;
    std::string folder = fs::path(path).parent_path().string();
    if (!engine::files::EnsureDirectory(folder, kFolderMode, &error)) {
        engine::log::Warning("IMGLoader: no folder for pictures: " + error);
        return false;
    }
    // A PNG that decoded is kept as it came; any other format is written as PNG.
    std::string png = pictures::LooksLikePng(bytes) ? bytes : pictures::EncodePng(pixels);
    if (!engine::files::WriteFileAtomically(path, png, kFileMode, &error)) {
        engine::log::Warning("IMGLoader: the picture could not be kept: " + error);
        return false;
    }
    // PruneCache deletes by age whatever regular files a folder holds, so it runs only on the
    // cache folder. Running after the write, it counts the new file too.
    if (!isOwnPicture) PruneCache(folder, kCachedPictures);
    return true;
}
