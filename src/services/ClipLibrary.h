#pragma once
// The game's clips, each made once and handed to the audio device once.
//   - Every clip's name and length are known from the start (the music's
//     watcher wakes after each clip length); its samples only once made.
//   - A device that plays nothing (the silent one: headless, no sound card)
//     gets each clip without samples, and nothing is ever synthesised.
//   - A device that plays gets its clips made in the background: a worker
//     thread makes them in list order from the moment the library exists.
//     Made on first play instead, the match music (the longest clip by far)
//     would be synthesised on the frame the match opens and stall it; made
//     at start-up, as it once was, it held the first frame back by a good
//     part of a second. In the background it is ready long before a match.
//   - Made clips reach the device on the main thread only: each frame
//     (LoadMade) and, at the latest, when one is first played (Handle). A
//     play that comes before its clip is made makes it there and then, or
//     waits for the worker when the worker is already making it; either way
//     the clip is made once.
// The samples are dropped once the device has its copy.

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "services/AudioDevice.h"

namespace audio {

class ClipLibrary {
  public:
    // `device` must outlive the library.
    ClipLibrary(AudioDevice& device, std::vector<ClipSource> sources);
    // Waits for the clip the worker is making, if any; the rest are not made.
    ~ClipLibrary();
    ClipLibrary(const ClipLibrary&) = delete;
    ClipLibrary& operator=(const ClipLibrary&) = delete;

    int size() const { return static_cast<int>(slots_.size()); }
    // Name and length of clip `i` (0 <= i < size()).
    const ClipSource& source(int i) const { return slots_[static_cast<std::size_t>(i)]->source; }

    // Whether a worker thread makes the clips (never for a device that plays nothing).
    bool makesInBackground() const { return worker_.joinable(); }

    // The device's handle of clip `i`, made and loaded now when it is not yet
    // (kNoClip when the device refused it). Main thread.
    AudioDevice::ClipHandle Handle(int i);
    // Hands the clips made so far to the device, without waiting for any;
    // true when none is left to hand over (at once for a device that plays
    // nothing: its clips go to it when first played). Main thread.
    bool LoadMade();

  private:
    struct Slot {
        ClipSource source;
        std::atomic<bool> claimed{false};  // someone makes it (or made it)
        std::optional<AudioClip> made;     // under mutex_, until loaded
        bool done = false;                 // under mutex_: `made` is set
        bool loaded = false;               // main thread only
        AudioDevice::ClipHandle handle = AudioDevice::kNoClip;
    };

    void MakeInBackground();
    // Makes the slot's clip unless someone claimed it first; true when this call made it.
    bool MakeIfUnclaimed(Slot& slot);
    void Load(Slot& slot, AudioClip clip);

    AudioDevice& device_;
    std::vector<std::unique_ptr<Slot>> slots_;
    int loaded_ = 0;
    std::mutex mutex_;
    std::condition_variable madeOne_;
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

}  // namespace audio
