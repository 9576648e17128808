#pragma once
#include <CLI/CLI.hpp>

#include "engine/audio/AudioSystem.h"

namespace engine {

/// The audio options of an app's command line.
inline void AddAudioOptions(CLI::App& app, AudioConfig& config) {
  static const std::map<std::string, AudioOutput> outputs{{"auto", AudioOutput::Auto},
                                                          {"device", AudioOutput::Device},
                                                          {"loopback", AudioOutput::Loopback},
                                                          {"none", AudioOutput::None}};
  app.add_option("--audio", config.output,
                 "Sound output: auto (loopback when headless), device, loopback (rendered, not heard), none")
      ->transform(CLI::CheckedTransformer(outputs, CLI::ignore_case));
  app.add_option("--audio-device", config.deviceName, "Sound device to open (default: the system's)");
  app.add_option("--audio-record", config.recordPath, "Loopback output: write the rendered mix to this WAV file");
}

}  // namespace engine
