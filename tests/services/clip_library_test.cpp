/*
 * Checks when a clip library runs the functions that make its clips, and what it then hands to the
 * audio device. Each test wraps counted sources in a library on some device, and most ask for
 * clips by index and compare the counters with what the device received. A worker may be making
 * clips while the test asks for them, which is why the counters are atomic. One device plays and
 * records, while the silent ones should cause no clip to be made at all.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "recording_audio_device.h"
#include "services/ClipLibrary.h"

using namespace audio;
using sound_testing::RecordingDevice;

namespace {
// Sources whose `make` counts how often it ran, per clip.
struct CountedSources {
    // The vector gets its final size here, because atomics can be neither copied nor moved to grow
    // it later.
    explicit CountedSources(int count)
        : makes(std::make_shared<std::vector<std::atomic<int>>>(count)) {}

    // Each source captures the shared_ptr, so the counters stay alive for as long as a source
    // does. Clip i has 100 * (i + 1) frames, so lengths differ and a mix-up between clips shows.
    std::vector<ClipSource> List(int throwing = -1) const {
        std::vector<ClipSource> out;
        for (int i = 0; i < static_cast<int>(makes->size()); ++i) {
            std::string name = "clip " + std::to_string(i);
            auto made = makes;
            out.push_back(
                {name, 1000, 1, static_cast<std::size_t>(100 * (i + 1)), [made, i, name, throwing] {
                     // Counted before the throw, so a failed attempt is included too.
                     ++(*made)[static_cast<std::size_t>(i)];
                     if (i == throwing) throw std::runtime_error("no memory");
                     AudioClip c;
                     c.name = name;
                     c.sampleRate = 1000;
                     c.samples.assign(static_cast<std::size_t>(100 * (i + 1)), 7);
                     return c;
                 }});
        }
        return out;
    }
    int Total() const {
        int n = 0;
        for (const auto& m : *makes) n += m.load();
        return n;
    }
    std::shared_ptr<std::vector<std::atomic<int>>> makes;
};
}  // namespace

TEST(ClipLibrary, NamesAndLengthsAreKnownBeforeAnythingIsMade) {
    auto device = MakeSilentAudioDevice();
    CountedSources counted(3);
    ClipLibrary clips(*device, counted.List());
    ASSERT_EQ(clips.size(), 3);
    EXPECT_EQ(clips.source(2).name, "clip 2");
    // 300 frames at 1000 per second give 0.3 seconds, worked out without any samples.
    EXPECT_FLOAT_EQ(clips.source(2).length(), 0.3f);
    EXPECT_EQ(counted.Total(), 0);
}

TEST(ClipLibrary, SilentDeviceGetsEveryClipWithoutSamplesAndNothingIsMade) {
    struct SilentRecorder final : AudioDevice {
        bool available() const override { return false; }
        ClipHandle Load(const AudioClip& clip) override {
            samples += clip.samples.size();
            // Handles count up from 0, so loading a clip a second time would yield a different
            // handle and push loads past 4.
            return loads++;
        }
        void Play(AudioSource, ClipHandle, bool) override {}
        void Stop(AudioSource) override {}
        void SetMuted(AudioSource, bool) override {}
        bool IsMuted(AudioSource) const override { return false; }
        bool IsPlaying(AudioSource) const override { return false; }
        int loads = 0;
        std::size_t samples = 0;
    } device;
    CountedSources counted(4);
    {
        ClipLibrary clips(device, counted.List());
        EXPECT_FALSE(clips.makesInBackground());
        EXPECT_TRUE(clips.LoadMade());  // nothing to wait for
        for (int i = 0; i < clips.size(); ++i) EXPECT_NE(clips.Handle(i), AudioDevice::kNoClip);
        EXPECT_EQ(clips.Handle(1), clips.Handle(1));  // handed over once
    }
    EXPECT_EQ(counted.Total(), 0);
    EXPECT_EQ(device.loads, 4);
    EXPECT_EQ(device.samples, 0u);
}

TEST(ClipLibrary, PlayingDeviceGetsEachClipMadeAndHandedOverOnce) {
    RecordingDevice device;
    CountedSources counted(6);
    {
        ClipLibrary clips(device, counted.List());
        EXPECT_TRUE(clips.makesInBackground());
        // From the last clip back: the worker makes them from the first on,
        // so the two meet somewhere in between whatever the timing.
        for (int i = clips.size() - 1; i >= 0; --i) {
            AudioDevice::ClipHandle h = clips.Handle(i);
            ASSERT_NE(h, AudioDevice::kNoClip);
            // The handle indexes the device's records, so this holds in whatever order the clips
            // were handed over.
            EXPECT_EQ(device.names[static_cast<std::size_t>(h)], clips.source(i).name);
            EXPECT_EQ(device.sampleCounts[static_cast<std::size_t>(h)], clips.source(i).frames);
            EXPECT_EQ(clips.Handle(i), h);
        }
        EXPECT_TRUE(clips.LoadMade());
    }
    // Read after the library is gone, so a clip made by both the worker and a request would show
    // as 2.
    for (const auto& m : *counted.makes) EXPECT_EQ(m.load(), 1);
    EXPECT_EQ(device.names.size(), 6u);
}

TEST(ClipLibrary, AClipThatCannotBeMadeGoesOverEmptyAndTheRestPlay) {
    RecordingDevice device;
    CountedSources counted(3);
    ClipLibrary clips(device, counted.List(/*throwing=*/1));
    for (int i = 0; i < clips.size(); ++i) clips.Handle(i);
    ASSERT_EQ(device.names.size(), 3u);
    // Both conditions must agree: clip 1 has no samples, and its neighbours must have some.
    for (std::size_t i = 0; i < device.names.size(); ++i)
        EXPECT_EQ(device.sampleCounts[i] == 0, device.names[i] == "clip 1") << device.names[i];
}
