/*
 * Looks a request up by a string key, laying out and painting it on a miss, and stamps the entry
 * with the current frame. EndFrame moves the frame count on and uses those stamps to choose what
 * to drop, first by age and then by total size. A reference from Get survives later Get calls, but
 * not an EndFrame that drops its entry.
 */
#include "render/TextCache.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "render/FreedMemory.h"

namespace render {

// Floats are rounded to four decimals, so requests that differ by less share an entry.
std::string TextCache::KeyOf(const TextRequest& r) {
    char tail[160];
    std::snprintf(tail, sizeof tail, "\x1f%d|%.4f|%.4f|%.4f|%.4f|%d|%d|%d|%.4f|%d", r.fontSize,
                  r.color.r, r.color.g, r.color.b, r.color.a, r.bold ? 1 : 0,
                  static_cast<int>(r.align), r.wrapWidth, r.scale, r.visibleCharacters);
    return r.text + tail;
}

const TextCache::Entry& TextCache::Get(const TextRequest& request) {
    std::string key = KeyOf(request);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        Entry e;
        e.id = nextId_++;
        e.layout = LayOutText(fonts_, request);
        e.image = PaintText(fonts_, request, e.layout);
        ++paints_;
        if (onPaint && !e.image.empty()) {
            onPaint(e.id, e.image);
            e.image = Image{};
        }
        // The size comes from the layout, so the count is right even when the image was handed
        // over and cleared.
        pixelBytes_ += e.bytes();
        it = entries_.emplace(std::move(key), std::move(e)).first;
    }
    it->second.lastUsed = frame_;
    return it->second;
}

void TextCache::Drop(std::unordered_map<std::string, Entry>::iterator it) {
    if (onEvict) onEvict(it->second.id);
    pixelBytes_ -= it->second.bytes();
    NoteFreed(it->second.bytes());
    entries_.erase(it);
}

void TextCache::EndFrame() {
    fonts_.EndFrame();
    const std::uint64_t ending = frame_++;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Taken before Drop, which erases the entry and invalidates its iterator.
        auto next = std::next(it);
        // An entry last used in frame 10 goes when the count reaches 131.
        if (frame_ - it->second.lastUsed > kKeepFrames) Drop(it);
        it = next;
    }
    if (pixelBytes_ <= maxPixelBytes_) return;
    std::vector<std::unordered_map<std::string, Entry>::iterator> unused;
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (it->second.lastUsed < ending) unused.push_back(it);
    // Oldest use first; among equals the earlier painted.
    std::sort(unused.begin(), unused.end(), [](const auto& a, const auto& b) {
        if (a->second.lastUsed != b->second.lastUsed)
            return a->second.lastUsed < b->second.lastUsed;
        return a->second.id < b->second.id;
    });
    for (auto it : unused) {
        if (pixelBytes_ <= maxPixelBytes_) break;
        Drop(it);
    }
}

}  // namespace render
