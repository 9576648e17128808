/*
 * Declares three audio command line options, each tied to one field of an AudioConfig.
 */
#pragma once
#include "engine/audio/AudioSystem.h"
#include "engine/core/Options.h"

namespace engine {

/// The audio options of an app's command line.
inline void AddAudioOptions(OptionList& options, AudioConfig& config) {
  options.Choice("--audio", config.output,
                 {{"auto", AudioOutput::Auto},
                  {"device", AudioOutput::Device},
                  {"loopback", AudioOutput::Loopback},
                  {"none", AudioOutput::None}},
                 "Sound output: auto (loopback when headless), device, loopback (rendered, not heard), none");
  options.Value("--audio-device", config.deviceName, "Sound device to open (default: the system's)");
  // AudioSystem opens this file in its constructor, and only when the output resolves to loopback;
  // with device or none the path has no effect.
  options.Value("--audio-record", config.recordPath, "Loopback output: write the rendered mix to this WAV file");
}

}  // namespace engine
