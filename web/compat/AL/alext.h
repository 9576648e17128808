// Emscripten's OpenAL (over Web Audio) has no <AL/alext.h>. These are the
// OpenAL Soft extension names the engine uses, with the values OpenAL Soft
// gives them. The browser has no loopback mixer, so opening one fails and the
// engine falls back as it does wherever loopback is missing; a device reset
// goes to emscripten's own implementation.
#pragma once
#include <AL/al.h>
#include <AL/alc.h>

#define ALC_CONNECTED 0x313
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_FLOAT_SOFT 0x1406
#define ALC_STEREO_SOFT 0x1501
#define ALC_HRTF_SOFT 0x1992
#define ALC_OUTPUT_LIMITER_SOFT 0x199A

extern "C" ALCboolean emscripten_alcResetDeviceSOFT(ALCdevice* device, const ALCint* attributes);

inline ALCdevice* alcLoopbackOpenDeviceSOFT(const ALCchar*) { return nullptr; }
inline ALCboolean alcIsRenderFormatSupportedSOFT(ALCdevice*, ALCsizei, ALCenum, ALCenum) { return ALC_FALSE; }
inline void alcRenderSamplesSOFT(ALCdevice*, ALCvoid*, ALCsizei) {}
inline ALCboolean alcResetDeviceSOFT(ALCdevice* device, const ALCint* attributes) {
  return emscripten_alcResetDeviceSOFT(device, attributes);
}
