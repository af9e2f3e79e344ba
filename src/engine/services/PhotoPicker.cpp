/*
 * Provides a picker that refuses each request and a fake that queues requests until a test
 * completes or cancels them. The process's picker is an unowned pointer.
 */
#include "engine/services/PhotoPicker.h"

#include "engine/Log.h"

namespace engine {
namespace {
PhotoPicker* current = nullptr;
}

PhotoPicker* PhotoPicker::Current() {
    return current;
}
void PhotoPicker::SetCurrent(PhotoPicker* picker) {
    current = picker;
}

bool UnavailablePhotoPicker::Pick(PhotoSource source, Life, Picked) {
    log::Warning(std::string("Photo picker: no ") +
                 (source == PhotoSource::Camera ? "camera" : "gallery") + " on this device");
    return false;
}

bool FakePhotoPicker::Pick(PhotoSource source, Life owner, Picked picked) {
    asked.push_back(source);
    waiting_.push_back({std::move(owner), std::move(picked)});
    return true;
}

int FakePhotoPicker::Complete(const std::string& path) {
    std::vector<Waiting> waiting;
    // Emptied before any callback runs, so a callback may call Pick again: the new request waits
    // for the next Complete and does not disturb this loop.
    waiting.swap(waiting_);
    int delivered = 0;
    for (Waiting& w : waiting) {
        // Requests skipped here are forgotten, not kept: with three waiting and one owner dead,
        // the result is 2.
        if (!Alive(w.owner) || !w.picked) continue;
        w.picked(path);
        ++delivered;
    }
    return delivered;
}

}  // namespace engine
