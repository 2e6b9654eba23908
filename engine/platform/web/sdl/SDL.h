// The part of SDL2 the engine calls outside its window, for the browser build (Emscripten's own
// SDL2 is a download these machines cannot make). Sound goes to the browser through OpenAL, WAV
// files are read here, and the "game controller" is the phone's vibration motor. The window,
// its GL context and its events have a browser counterpart of their own (engine/render/web/).
//
// Only the browser build puts this folder on its include path; the desktop build uses SDL itself.
#pragma once

#include <cstdint>

using Uint8 = uint8_t;
using Uint16 = uint16_t;
using Uint32 = uint32_t;
using Sint16 = int16_t;
using Sint32 = int32_t;

constexpr Uint32 SDL_INIT_AUDIO = 0x00000010u;
constexpr Uint32 SDL_INIT_JOYSTICK = 0x00000200u;
constexpr Uint32 SDL_INIT_GAMECONTROLLER = 0x00002000u;

const char* SDL_GetError();
Uint32 SDL_WasInit(Uint32 flags);
int SDL_InitSubSystem(Uint32 flags);
void SDL_QuitSubSystem(Uint32 flags);

// --- Audio formats, as SDL numbers them ---
using SDL_AudioFormat = Uint16;
constexpr SDL_AudioFormat AUDIO_U8 = 0x0008;
constexpr SDL_AudioFormat AUDIO_S16LSB = 0x8010;
constexpr SDL_AudioFormat AUDIO_S32LSB = 0x8020;
constexpr SDL_AudioFormat AUDIO_F32LSB = 0x8120;
constexpr SDL_AudioFormat AUDIO_S16SYS = AUDIO_S16LSB;  // WebAssembly is little-endian
constexpr SDL_AudioFormat AUDIO_F32SYS = AUDIO_F32LSB;
constexpr int SDL_AUDIO_ALLOW_FREQUENCY_CHANGE = 0x00000001;

using SDL_AudioCallback = void (*)(void* userdata, Uint8* stream, int len);
struct SDL_AudioSpec {
    int freq = 0;
    SDL_AudioFormat format = 0;
    Uint8 channels = 0;
    Uint8 silence = 0;
    Uint16 samples = 0;
    Uint16 padding = 0;
    Uint32 size = 0;
    SDL_AudioCallback callback = nullptr;
    void* userdata = nullptr;
};

// Reads a RIFF WAVE file: PCM 8, 16, 24 (given as 32) and 32 bits, and 32-bit float, plain or
// WAVE_FORMAT_EXTENSIBLE. Null (reason in SDL_GetError) for anything else.
SDL_AudioSpec* SDL_LoadWAV(const char* file, SDL_AudioSpec* wav, Uint8** audioBuf, Uint32* audioLen);
void SDL_FreeWAV(Uint8* audioBuf);

// Conversion to 32-bit float at the same rate; more channels than wanted are averaged down.
struct SDL_AudioCVT {
    int needed = 0;
    SDL_AudioFormat src_format = 0;
    SDL_AudioFormat dst_format = 0;
    int src_channels = 0;
    int dst_channels = 0;
    Uint8* buf = nullptr;
    int len = 0;
    int len_cvt = 0;
    int len_mult = 1;
};
int SDL_BuildAudioCVT(SDL_AudioCVT* cvt, SDL_AudioFormat srcFormat, Uint8 srcChannels, int srcRate,
                      SDL_AudioFormat dstFormat, Uint8 dstChannels, int dstRate);
int SDL_ConvertAudio(SDL_AudioCVT* cvt);

// --- The sound device: float stereo pushed with SDL_QueueAudio (no callback) ---
using SDL_AudioDeviceID = Uint32;
SDL_AudioDeviceID SDL_OpenAudioDevice(const char* device, int isCapture, const SDL_AudioSpec* desired,
                                      SDL_AudioSpec* obtained, int allowedChanges);
void SDL_PauseAudioDevice(SDL_AudioDeviceID dev, int pauseOn);
void SDL_CloseAudioDevice(SDL_AudioDeviceID dev);
int SDL_QueueAudio(SDL_AudioDeviceID dev, const void* data, Uint32 len);
Uint32 SDL_GetQueuedAudioSize(SDL_AudioDeviceID dev);
void SDL_ClearQueuedAudio(SDL_AudioDeviceID dev);

// --- The phone's vibration as the one controller (navigator.vibrate; none where it is missing) ---
struct _SDL_GameController;
using SDL_GameController = _SDL_GameController;
using SDL_bool = int;
int SDL_NumJoysticks();
SDL_bool SDL_IsGameController(int index);
SDL_GameController* SDL_GameControllerOpen(int index);
SDL_bool SDL_GameControllerGetAttached(SDL_GameController* controller);
void SDL_GameControllerClose(SDL_GameController* controller);
// The motors' strengths cannot be set on a phone: any strength vibrates for `ms`; none stops it.
int SDL_GameControllerRumble(SDL_GameController* controller, Uint16 low, Uint16 high, Uint32 ms);
