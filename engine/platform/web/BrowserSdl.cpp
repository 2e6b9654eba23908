// The browser's side of engine/platform/web/sdl/SDL.h: WAV files, sound through OpenAL (which
// Emscripten runs on Web Audio) and vibration through navigator.vibrate.
#ifdef __EMSCRIPTEN__

#include <AL/al.h>
#include <AL/alc.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "engine/platform/HapticPacing.h"
#include "engine/platform/web/sdl/SDL.h"

namespace {
// Holds the reason of the latest failure. A later success does not clear it, so it means something
// only right after a call has failed.
std::string& LastError() {
    static std::string e;
    return e;
}
int Fail(const std::string& why) {
    LastError() = why;
    return -1;
}
Uint32& InitFlags() {
    static Uint32 f = 0;
    return f;
}

// ---------------------------------------------------------------------------------------------
// WAV
// ---------------------------------------------------------------------------------------------

uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The low byte of a format code is the sample's width in bits: 16 gives 2 bytes. A code with a
// zero there gives 0, which SDL_BuildAudioCVT refuses before dividing by it.
int BytesPerSample(SDL_AudioFormat f) { return (f & 0xFF) / 8; }

// Integers are divided by the size of their negative range, so the lowest value gives exactly -1
// and the highest stays just below 1. Unsigned 8-bit has its silence at 128: 0 gives -1.0 and 192
// gives 0.5. A format not listed reads as silence.
float SampleAsFloat(const uint8_t* p, SDL_AudioFormat f) {
    switch (f) {
        case AUDIO_U8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case AUDIO_S16LSB: return static_cast<float>(static_cast<int16_t>(U16(p))) / 32768.0f;
        case AUDIO_S32LSB: return static_cast<float>(static_cast<int32_t>(U32(p))) / 2147483648.0f;
        case AUDIO_F32LSB: {
            float v;
            // Copied, not cast, because the sample may lie at any byte address.
            std::memcpy(&v, p, 4);
            return v;
        }
        default: return 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------
// Sound device: one OpenAL source fed a queue of buffers
// ---------------------------------------------------------------------------------------------

struct Device {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    ALuint source = 0;
    int frequency = 44100;
    // A new device starts paused, as in SDL: buffers may be queued, but nothing sounds until
    // SDL_PauseAudioDevice is called with 0.
    bool paused = true;
    std::deque<std::pair<ALuint, int>> queued;  // buffer, frames; oldest first
    // Buffers generated but not attached to the source. SDL_QueueAudio reuses them, and
    // SDL_CloseAudioDevice deletes them.
    std::vector<ALuint> spare;
    std::vector<int16_t> pcm;
};
Device& TheDevice() {
    static Device d;
    return d;
}
// The one device's id is 1; null for any other id, or once it is closed.
Device* Find(SDL_AudioDeviceID id) { return id == 1 && TheDevice().device ? &TheDevice() : nullptr; }

// Moves the buffers the source has finished from its queue to the spares. OpenAL gives them back
// oldest first, so `queued` must keep the very order in which they were attached.
void Reclaim(Device& d) {
    ALint done = 0;
    alGetSourcei(d.source, AL_BUFFERS_PROCESSED, &done);
    while (done-- > 0 && !d.queued.empty()) {
        ALuint b = d.queued.front().first;
        alSourceUnqueueBuffers(d.source, 1, &b);
        d.queued.pop_front();
        d.spare.push_back(b);
    }
}

}  // namespace

// The phone's vibration motor, as the one controller.
struct _SDL_GameController {};
namespace {
_SDL_GameController theVibrator;
HapticPacing vibrationPace;  // the phone's motor: a few light pulses a second at most
}  // namespace

const char* SDL_GetError() { return LastError().c_str(); }
Uint32 SDL_WasInit(Uint32 flags) { return InitFlags() & flags; }
// Only notes the flags for SDL_WasInit; the sound output itself is opened in SDL_OpenAudioDevice.
int SDL_InitSubSystem(Uint32 flags) {
    InitFlags() |= flags;
    return 0;
}
void SDL_QuitSubSystem(Uint32 flags) { InitFlags() &= ~flags; }

// Walks the RIFF chunks for the format and the samples, then hands the samples over in a block the
// caller releases with SDL_FreeWAV. On failure it returns null and leaves the three outputs
// untouched.
SDL_AudioSpec* SDL_LoadWAV(const char* file, SDL_AudioSpec* wav, Uint8** audioBuf, Uint32* audioLen) {
    auto fail = [](const std::string& why) -> SDL_AudioSpec* {
        LastError() = why;
        return nullptr;
    };
    FILE* f = std::fopen(file, "rb");
    if (!f) return fail("cannot open the file");
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF WAVE file");
    int tag = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const uint8_t* data = nullptr;
    uint32_t dataLen = 0;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint8_t* c = bytes.data() + at;
        const uint32_t size = U32(c + 4);
        const size_t body = at + 8;
        // A chunk may claim more bytes than the file holds; only those present are used.
        const uint32_t avail = static_cast<uint32_t>(std::min<size_t>(size, bytes.size() - body));
        if (std::memcmp(c, "fmt ", 4) == 0 && avail >= 16) {
            tag = U16(c + 8);
            channels = U16(c + 10);
            rate = U32(c + 12);
            bits = U16(c + 22);
            if (tag == 0xFFFE && avail >= 26) tag = U16(c + 8 + 24);  // extensible: the sub-format's tag
        } else if (std::memcmp(c, "data", 4) == 0) {
            data = bytes.data() + body;
            dataLen = avail;
        }
        // Chunks are padded to an even length: a body of 5 bytes is followed by one pad byte, so
        // the next header is 6 bytes on.
        at = body + size + (size & 1);
    }
    if (!tag || !data) return fail("no fmt or data chunk");
    SDL_AudioFormat format = 0;
    // Tag 1 is integer PCM and tag 3 is IEEE float. 24-bit sound is labelled as 32-bit because it
    // is widened below.
    if (tag == 1 && bits == 8) format = AUDIO_U8;
    else if (tag == 1 && bits == 16) format = AUDIO_S16LSB;
    else if (tag == 1 && (bits == 24 || bits == 32)) format = AUDIO_S32LSB;
    else if (tag == 3 && bits == 32) format = AUDIO_F32LSB;
    else return fail("unsupported WAV encoding (tag " + std::to_string(tag) + ", " + std::to_string(bits) + " bits)");
    if (channels < 1 || channels > 8 || rate == 0 || rate > 384000) return fail("bad channel count or rate");

    std::vector<uint8_t> out;
    if (bits == 24) {  // widened to 32 bits, as SDL gives it
        const size_t n = dataLen / 3;
        out.resize(n * 4);
        for (size_t i = 0; i < n; ++i) {
            // The new byte is the lowest one, so the sample keeps its share of full scale:
            // 0x123456 becomes 0x12345600.
            out[i * 4] = 0;
            std::memcpy(&out[i * 4 + 1], data + i * 3, 3);
        }
    } else {
        const int bps = bits / 8;
        // An incomplete last frame is dropped: with 16-bit stereo, 4 bytes a frame, 1003 bytes
        // become 1000.
        out.assign(data, data + dataLen - dataLen % static_cast<uint32_t>(bps * channels));
    }
    *audioLen = static_cast<Uint32>(out.size());
    *audioBuf = static_cast<Uint8*>(std::malloc(std::max<size_t>(out.size(), 1)));
    // At least one byte was asked for above, so an empty data chunk does not depend on what
    // malloc(0) returns.
    std::memcpy(*audioBuf, out.data(), out.size());
    *wav = SDL_AudioSpec{};
    wav->freq = static_cast<int>(rate);
    wav->format = format;
    wav->channels = static_cast<Uint8>(channels);
    return wav;
}

void SDL_FreeWAV(Uint8* audioBuf) { std::free(audioBuf); }

// Returns 1 when samples must be converted, 0 when source and target already agree, and -1 when it
// refuses. The caller then sets `buf` and `len` and calls SDL_ConvertAudio.
int SDL_BuildAudioCVT(SDL_AudioCVT* cvt, SDL_AudioFormat srcFormat, Uint8 srcChannels, int srcRate,
                      SDL_AudioFormat dstFormat, Uint8 dstChannels, int dstRate) {
    if (dstFormat != AUDIO_F32SYS || srcRate != dstRate || dstChannels < 1 || dstChannels > srcChannels ||
        BytesPerSample(srcFormat) == 0)
        return Fail("only conversion to float at the same rate, with as many or fewer channels");
    *cvt = SDL_AudioCVT{};
    cvt->src_format = srcFormat;
    cvt->dst_format = dstFormat;
    cvt->src_channels = srcChannels;
    cvt->dst_channels = dstChannels;
    cvt->needed = srcFormat != dstFormat || srcChannels != dstChannels;
    // How many times larger the data may become, rounded up: 4 for 8-bit, 2 for 16-bit, 1 for
    // 32-bit. The conversion is done in place, so `buf` needs room for len * len_mult bytes.
    cvt->len_mult = (4 + BytesPerSample(srcFormat) - 1) / BytesPerSample(srcFormat);
    return cvt->needed;
}

int SDL_ConvertAudio(SDL_AudioCVT* cvt) {
    if (!cvt->buf) return Fail("no buffer");
    const int bps = BytesPerSample(cvt->src_format);
    const int inFrame = bps * cvt->src_channels;
    const int frames = cvt->len / inFrame;
    // Built apart from `buf`, since floats wider than the source samples would overwrite input not
    // yet read.
    std::vector<float> out(static_cast<size_t>(frames) * cvt->dst_channels);
    for (int i = 0; i < frames; ++i) {
        const uint8_t* in = cvt->buf + static_cast<size_t>(i) * inFrame;
        if (cvt->dst_channels == cvt->src_channels) {
            for (int c = 0; c < cvt->src_channels; ++c)
                out[static_cast<size_t>(i) * cvt->dst_channels + c] = SampleAsFloat(in + c * bps, cvt->src_format);
        } else {
            // Fold: channel c of the output averages the input channels c, c + dst, c + 2 dst, ...
            for (int c = 0; c < cvt->dst_channels; ++c) {
                float sum = 0;
                int n = 0;
                // From six channels to two, the left output averages inputs 0, 2 and 4, and the
                // right one 1, 3 and 5.
                for (int s = c; s < cvt->src_channels; s += cvt->dst_channels, ++n) sum += SampleAsFloat(in + s * bps, cvt->src_format);
                out[static_cast<size_t>(i) * cvt->dst_channels + c] = n ? sum / n : 0.0f;
            }
        }
    }
    // 400 bytes of 16-bit stereo are 100 frames, which become 800 bytes of float stereo.
    cvt->len_cvt = static_cast<int>(out.size() * sizeof(float));
    std::memcpy(cvt->buf, out.data(), static_cast<size_t>(cvt->len_cvt));
    return 0;
}

// Opens the browser's output as the one device. The result is 1, or 0 on failure, so callers test
// for 0 here, not for -1.
SDL_AudioDeviceID SDL_OpenAudioDevice(const char*, int isCapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained,
                                      int) {
    if (isCapture || !desired || desired->format != AUDIO_F32SYS || desired->channels != 2) {
        Fail("only float stereo output");
        return 0;
    }
    if (Find(1)) {
        Fail("the sound device is already open");
        return 0;
    }
    ALCdevice* alDevice = alcOpenDevice(nullptr);
    if (!alDevice) {
        Fail("the browser offers no audio output");
        return 0;
    }
    ALCcontext* context = alcCreateContext(alDevice, nullptr);
    if (!context || !alcMakeContextCurrent(context)) {
        // What was opened so far is given back, and TheDevice is still untouched, so a later call
        // can try again.
        if (context) alcDestroyContext(context);
        alcCloseDevice(alDevice);
        Fail("no audio context");
        return 0;
    }
    Device& d = TheDevice();
    d = Device{};
    d.device = alDevice;
    d.context = context;
    // Needs the context made current above, as do the other al calls on this device.
    alGenSources(1, &d.source);
    d.frequency = desired->freq > 0 ? desired->freq : 44100;
    // Tells the caller the rate really used, which is 44100 when none was asked for.
    if (obtained) {
        *obtained = *desired;
        obtained->freq = d.frequency;
    }
    return 1;
}

void SDL_PauseAudioDevice(SDL_AudioDeviceID id, int pauseOn) {
    Device* d = Find(id);
    if (!d) return;
    d->paused = pauseOn != 0;
    ALint state = 0;
    alGetSourcei(d->source, AL_SOURCE_STATE, &state);
    if (d->paused && state == AL_PLAYING) alSourcePause(d->source);
    // With nothing queued the source is left alone; SDL_QueueAudio starts it when the first buffer
    // arrives.
    if (!d->paused && state != AL_PLAYING && !d->queued.empty()) alSourcePlay(d->source);
}

void SDL_CloseAudioDevice(SDL_AudioDeviceID id) {
    Device* d = Find(id);
    if (!d) return;
    // The order matters: stopping lets Reclaim detach the buffers, the source goes before the
    // buffers because OpenAL will not delete a buffer still attached to one, and the context is
    // released before it is destroyed.
    alSourceStop(d->source);
    Reclaim(*d);
    alDeleteSources(1, &d->source);
    for (auto& q : d->queued) d->spare.push_back(q.first);
    if (!d->spare.empty()) alDeleteBuffers(static_cast<ALsizei>(d->spare.size()), d->spare.data());
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(d->context);
    alcCloseDevice(d->device);
    *d = Device{};
}

int SDL_QueueAudio(SDL_AudioDeviceID id, const void* data, Uint32 len) {
    Device* d = Find(id);
    if (!d) return Fail("no such sound device");
    // A stereo float frame is 8 bytes, so 4096 bytes are 512 frames; an incomplete frame at the
    // end is ignored.
    const int frames = static_cast<int>(len / (2 * sizeof(float)));
    if (frames == 0) return 0;
    // Done first so finished buffers can be filled again instead of generating one per call, and
    // so a source that ran dry does not replay them when it is restarted below.
    Reclaim(*d);
    const float* in = static_cast<const float*>(data);
    // Samples are clamped before scaling, as louder ones would not fit 16 bits: 1.5 becomes 32767,
    // and -1.0 becomes -32767.
    d->pcm.resize(static_cast<size_t>(frames) * 2);
    for (size_t i = 0; i < d->pcm.size(); ++i)
        d->pcm[i] = static_cast<int16_t>(std::clamp(in[i], -1.0f, 1.0f) * 32767.0f);
    ALuint b = 0;
    if (!d->spare.empty()) {
        b = d->spare.back();
        d->spare.pop_back();
    } else {
        alGenBuffers(1, &b);
    }
    alBufferData(b, AL_FORMAT_STEREO16, d->pcm.data(), static_cast<ALsizei>(d->pcm.size() * sizeof(int16_t)), d->frequency);
    alSourceQueueBuffers(d->source, 1, &b);
    d->queued.emplace_back(b, frames);
    ALint state = 0;
    alGetSourcei(d->source, AL_SOURCE_STATE, &state);
    if (!d->paused && state != AL_PLAYING) alSourcePlay(d->source);  // first buffer, or it ran dry
    return 0;
}

Uint32 SDL_GetQueuedAudioSize(SDL_AudioDeviceID id) {
    Device* d = Find(id);
    if (!d) return 0;
    // The sample offset counts from the start of the source's queue, so finished buffers must
    // leave both queues before it is subtracted.
    Reclaim(*d);
    long long frames = 0;
    for (auto& q : d->queued) frames += q.second;
    ALint played = 0;  // into the buffer now playing
    alGetSourcei(d->source, AL_SAMPLE_OFFSET, &played);
    // Two buffers of 512 frames, 100 frames into the first, leave 924 frames, reported as 7392
    // bytes. The floor of 0 keeps the unsigned result from wrapping.
    frames = std::max<long long>(frames - played, 0);
    return static_cast<Uint32>(frames * 2 * sizeof(float));  // as the float stereo that was queued
}

void SDL_ClearQueuedAudio(SDL_AudioDeviceID id) {
    Device* d = Find(id);
    if (!d) return;
    alSourceStop(d->source);
    // A stopped source counts all its buffers as processed.
    Reclaim(*d);
    // Detaches whatever is still on the source. The buffers may join the spares only after this,
    // since OpenAL refuses new data for a buffer in use. The paused flag is kept, so sound queued
    // next plays at once if the device was running.
    alSourcei(d->source, AL_BUFFER, 0);
    for (auto& q : d->queued) d->spare.push_back(q.first);
    d->queued.clear();
}

// ---------------------------------------------------------------------------------------------
// Vibration
// ---------------------------------------------------------------------------------------------

int SDL_NumJoysticks() {
    // Without navigator.vibrate there are no controllers at all, so callers need no separate check
    // for vibration support.
    return EM_ASM_INT({ return (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') ? 1 : 0; });
}
SDL_bool SDL_IsGameController(int index) { return index == 0; }
SDL_GameController* SDL_GameControllerOpen(int index) {
    return index == 0 ? &theVibrator : nullptr;
}
SDL_bool SDL_GameControllerGetAttached(SDL_GameController* c) { return c != nullptr; }
// The handle points to a static object, so there is nothing to release.
void SDL_GameControllerClose(SDL_GameController*) {}
// Returns 0 also when the pulse is skipped, by the browser's rule or by the pacing; only a null
// controller is an error.
int SDL_GameControllerRumble(SDL_GameController* c, Uint16 low, Uint16 high, Uint32 ms) {
    if (!c) return -1;
    // The stronger motor as 0 to 1. It matters to the pacing only, since the browser's call takes
    // a duration and no strength.
    const float strength = static_cast<float>(std::max(low, high)) / 65535.0f;
    // Before the player's first touch the browser refuses (and complains): nothing is felt yet.
    // clang-format off
    if (!EM_ASM_INT({ return navigator.userActivation && !navigator.userActivation.hasBeenActive ? 0 : 1; })) return 0;
    // clang-format on
    if (!vibrationPace.Allow(emscripten_get_now(), strength, ms)) return 0;
    // Both motors at zero means stop, and a duration of 0 cancels a running vibration. Longer
    // pulses are cut to a minute.
    emscripten_vibrate((low || high) ? static_cast<int>(std::min<Uint32>(ms, 60000)) : 0);
    return 0;
}

#endif  // __EMSCRIPTEN__
