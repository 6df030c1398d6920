#pragma once
// The browser's OpenAL (emscripten's, on Web Audio) has none of OpenAL Soft's extensions.
// The mixer asks for them by the same names: the loopback device is never there (a page is
// never a headless run), and updates take effect as they are made.

#include <AL/al.h>
#include <AL/alc.h>

#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_SHORT_SOFT 0x1402
#define ALC_STEREO_SOFT 0x1501
#define ALC_HRTF_SOFT 0x1992
#define ALC_CONNECTED 0x313

inline ALCdevice* alcLoopbackOpenDeviceSOFT(const ALCchar*) { return nullptr; }
inline ALCboolean alcIsRenderFormatSupportedSOFT(ALCdevice*, ALCsizei, ALCenum, ALCenum) { return ALC_FALSE; }
inline void alcRenderSamplesSOFT(ALCdevice*, ALCvoid*, ALCsizei) {}
inline void alDeferUpdatesSOFT() {}
inline void alProcessUpdatesSOFT() {}
