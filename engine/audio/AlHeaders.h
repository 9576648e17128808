#pragma once
// The OpenAL Soft extension functions (loopback, device reset) are exported
// by the library itself, so they are linked directly rather than looked up.
#ifndef AL_ALEXT_PROTOTYPES
#define AL_ALEXT_PROTOTYPES
#endif
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
