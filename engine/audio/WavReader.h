#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// Interleaved 16-bit samples of a decoded sound file.
struct DecodedSound {
  int channels = 0;
  int frequency = 0;
  std::vector<std::int16_t> samples;
};

/// Decodes a RIFF WAVE file held in memory: integer PCM of 8, 16, 24 or 32
/// bits and 32- or 64-bit float, plain or in the extensible header. False with
/// `error` set for anything else or a file cut short; a data chunk longer than
/// the file keeps the whole frames that are there.
bool DecodeWav(std::span<const std::uint8_t> bytes, DecodedSound& out, std::string& error);

}  // namespace engine
