/*
 * Carries each clip from its recipe to the audio device through a slot of its own. The worker or a
 * call to Handle wins the slot's claim, makes the samples without holding the lock and publishes
 * them under mutex_. LoadMade and Handle then move the samples out and load them. The handle, the
 * loaded mark and the count loaded_ have no lock, so they belong to the main thread.
 */
#include "services/ClipLibrary.h"

#include <exception>
#include <string>

#include "engine/Log.h"

namespace audio {

namespace {
// A clip for a device that keeps nothing: name and format, no samples.
AudioClip Silhouette(const ClipSource& source) {
    AudioClip clip;
    clip.name = source.name;
    clip.sampleRate = source.sampleRate;
    clip.channels = source.channels;
    return clip;
}

// The made clip; an empty one when making it failed (the device refuses an
// empty clip with a log line, and the game goes on without that sound).
AudioClip Make(const ClipSource& source) {
    if (!source.make) return Silhouette(source);
    try {
        return source.make();
    } catch (const std::exception&) {
        // An exception leaving the worker thread would end the program, and the slot, already
        // claimed, would never be marked done.
        return Silhouette(source);
    }
}
}  // namespace

ClipLibrary::ClipLibrary(AudioDevice& device, std::vector<ClipSource> sources) : device_(device) {
    slots_.reserve(sources.size());
    for (ClipSource& s : sources) {
        // A slot holds an atomic, which cannot be moved, so the vector keeps pointers.
        slots_.push_back(std::make_unique<Slot>());
        slots_.back()->source = std::move(s);
    }
    // Started last: the worker walks slots_ without a lock, so the list must be complete and stay
    // unchanged from here on.
    if (device_.available() && !slots_.empty())
        worker_ = std::thread([this] { MakeInBackground(); });
}

ClipLibrary::~ClipLibrary() {
    stop_ = true;
    if (worker_.joinable()) worker_.join();
}

void ClipLibrary::MakeInBackground() {
    for (auto& slot : slots_) {
        if (stop_) return;
        MakeIfUnclaimed(*slot);
    }
}

bool ClipLibrary::MakeIfUnclaimed(Slot& slot) {
    // exchange returns the old value, so exactly one caller sees false and goes on to make the
    // clip.
    if (slot.claimed.exchange(true)) return false;
    AudioClip clip = Make(slot.source);
    {
        std::lock_guard lock(mutex_);
        slot.made = std::move(clip);
        slot.done = true;
    }
    madeOne_.notify_all();
    return true;
}

void ClipLibrary::Load(Slot& slot, AudioClip clip) {
    slot.handle = device_.Load(clip);
    if (slot.handle == AudioDevice::kNoClip)
        engine::log::Warning("SoundManager: clip \"" + slot.source.name + "\" could not be loaded");
    // Set for a refused clip too, so it is neither tried nor logged again and loaded_ can still
    // reach size().
    slot.loaded = true;
    ++loaded_;
}

AudioDevice::ClipHandle ClipLibrary::Handle(int i) {
    Slot& slot = *slots_[static_cast<std::size_t>(i)];
    if (slot.loaded) return slot.handle;
    if (!device_.available()) {
        Load(slot, Silhouette(slot.source));
        return slot.handle;
    }
    // When this call makes the clip, done is already set and the wait below returns at once;
    // otherwise the worker's notify ends it.
    MakeIfUnclaimed(slot);
    std::optional<AudioClip> clip;
    {
        std::unique_lock lock(mutex_);
        madeOne_.wait(lock, [&] { return slot.done; });
        clip = std::move(slot.made);
        slot.made.reset();
    }
    Load(slot, std::move(*clip));
    return slot.handle;
}

bool ClipLibrary::LoadMade() {
    if (loaded_ == size() || !device_.available()) return true;
    for (auto& slot : slots_) {
        if (slot->loaded) continue;
        std::optional<AudioClip> clip;
        {
            std::lock_guard lock(mutex_);
            if (!slot->done) continue;
            clip = std::move(slot->made);
            slot->made.reset();
        }
        Load(*slot, std::move(*clip));
    }
    return loaded_ == size();
}

}  // namespace audio
