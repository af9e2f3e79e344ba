#include "render/MixerAudioDevice.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <array>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "render/WavEncoding.h"
#include "services/SoundSynth.h"

namespace render {

namespace {
constexpr int kMusicChannel = 0;
constexpr int kEffectsChannel = 1;

int ChannelOf(AudioSource s) {
    return s == AudioSource::Music ? kMusicChannel : kEffectsChannel;
}

class MixerAudioDevice final : public AudioDevice {
  public:
    ~MixerAudioDevice() override {
        Mix_HaltChannel(-1);
        for (Mix_Chunk* c : chunks_) Mix_FreeChunk(c);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool available() const override { return true; }

    ClipHandle Load(const AudioClip& clip) override {
        if (clip.samples.empty()) {
            engine::log::Warning("audio: clip \"" + clip.name + "\" is empty");
            return kNoClip;
        }
        Mix_Chunk* chunk = InMixerFormat(clip) ? PlayInPlace(clip) : Converted(clip);
        if (!chunk) {
            engine::log::Warning("audio: clip \"" + clip.name + "\" not loaded: " + Mix_GetError());
            return kNoClip;
        }
        chunks_.push_back(chunk);
        return static_cast<ClipHandle>(chunks_.size() - 1);
    }

    void Play(AudioSource source, ClipHandle clip, bool loop) override {
        if (clip < 0 || clip >= static_cast<ClipHandle>(chunks_.size())) {
            Stop(source);
            return;
        }
        int ch = ChannelOf(source);
        if (Mix_PlayChannel(ch, chunks_[static_cast<std::size_t>(clip)], loop ? -1 : 0) < 0)
            engine::log::Warning(std::string("audio: cannot play: ") + Mix_GetError());
        ApplyVolume(source);
    }

    void Stop(AudioSource source) override { Mix_HaltChannel(ChannelOf(source)); }

    void SetMuted(AudioSource source, bool muted) override {
        muted_[static_cast<std::size_t>(ChannelOf(source))] = muted;
        ApplyVolume(source);
    }

    bool IsMuted(AudioSource source) const override {
        return muted_[static_cast<std::size_t>(ChannelOf(source))];
    }

    bool IsPlaying(AudioSource source) const override {
        return Mix_Playing(ChannelOf(source)) != 0;
    }

  private:
    static bool InMixerFormat(const AudioClip& clip) {
        int rate = 0, channels = 0;
        Uint16 format = 0;
        return Mix_QuerySpec(&rate, &format, &channels) != 0 && format == AUDIO_S16SYS &&
               rate == clip.sampleRate && channels == clip.channels;
    }

    // A clip already in the mixer's format is played from one copy of its
    // samples, kept here for as long as the chunk lives.
    Mix_Chunk* PlayInPlace(const AudioClip& clip) {
        std::vector<std::int16_t>& kept = samples_.emplace_back(clip.samples);
        Mix_Chunk* chunk =
            Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(kept.data()),
                              static_cast<Uint32>(kept.size() * sizeof(std::int16_t)));
        if (!chunk) samples_.pop_back();
        return chunk;
    }

    // Any other clip is converted by the mixer into a chunk of its own.
    static Mix_Chunk* Converted(const AudioClip& clip) {
        std::vector<std::uint8_t> wav = EncodeWav(clip);
        SDL_RWops* rw = SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size()));
        return rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    }

    void ApplyVolume(AudioSource source) {
        int ch = ChannelOf(source);
        Mix_Volume(ch, muted_[static_cast<std::size_t>(ch)] ? 0 : MIX_MAX_VOLUME);
    }

    std::vector<Mix_Chunk*> chunks_;
    // Moving a vector keeps its buffer, so the chunks' pointers stay good.
    std::vector<std::vector<std::int16_t>> samples_;
    std::array<bool, 2> muted_{};
};
}  // namespace

std::unique_ptr<AudioDevice> OpenMixerAudioDevice() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        engine::log::Warning(std::string("audio: no sound device (") + SDL_GetError() +
                             "), the game goes on silent");
        return MakeSilentAudioDevice();
    }
    // The game's clips are 16-bit mono at the synthesiser's rate. The mixer
    // works in exactly that format (SDL converts for the sound card a buffer
    // at a time) and plays them as they are: a mixer in the card's format,
    // often 32-bit float stereo, would hold every clip converted to four
    // times its size.
    if (Mix_OpenAudioDevice(audio::kSynthRate, AUDIO_S16SYS, 1, 1024, nullptr, 0) != 0) {
        engine::log::Warning(std::string("audio: the mixer did not open (") + Mix_GetError() +
                             "), the game goes on silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return MakeSilentAudioDevice();
    }
    Mix_AllocateChannels(2);
    return std::make_unique<MixerAudioDevice>();
}

}  // namespace render
