#include "render/TextCache.h"

#include <cstdio>

namespace render {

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
        it = entries_.emplace(std::move(key), std::move(e)).first;
    }
    it->second.lastUsed = frame_;
    return it->second;
}

void TextCache::EndFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (onEvict) onEvict(it->second.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace render
