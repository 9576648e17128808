/*
 * Decodes a WAVE file from memory by walking its chunks: the format chunk's fields are kept in
 * locals, and the first data chunk after it is converted to 16-bit samples and ends the walk. The
 * output is written only once every check has passed, so a failed call leaves it as it was.
 * Multi-byte values are put together byte by byte, so neither the host's byte order nor the
 * alignment of the buffer matters.
 */
#include "engine/audio/WavReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

// Scales by 32767 on both sides, so 1.0 gives 32767, -1.0 gives -32767 and 0.5 rounds to 16384.
// Louder input is clipped, since the cast would otherwise wrap.
std::int16_t FromFloat(double v) {
  if (!(v == v)) return 0;  // NaN
  return static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
}

// Wide integers keep their top 16 bits and are cut, not rounded: the 24-bit bytes 56 34 12 (hex)
// become 0x1234. DecodeWav has already limited the format and width, so the last case can only be
// 32-bit.
std::int16_t Sample(const std::uint8_t* p, std::uint16_t format, int bits) {
  if (format == kFloat) {
    if (bits == 32) {
      float f;
      std::uint32_t raw = U32(p);
      std::memcpy(&f, &raw, sizeof f);
      return FromFloat(f);
    }
    double d;
    std::uint64_t raw = static_cast<std::uint64_t>(U32(p)) | static_cast<std::uint64_t>(U32(p + 4)) << 32;
    std::memcpy(&d, &raw, sizeof d);
    return FromFloat(d);
  }
  switch (bits) {
    case 8: return static_cast<std::int16_t>((static_cast<int>(p[0]) - 128) << 8);  // 8-bit WAV is unsigned
    case 16: return static_cast<std::int16_t>(U16(p));
    case 24: return static_cast<std::int16_t>(p[1] | p[2] << 8);
    default: return static_cast<std::int16_t>(p[2] | p[3] << 8);
  }
}

}  // namespace

bool DecodeWav(std::span<const std::uint8_t> bytes, DecodedSound& out, std::string& error) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  std::uint16_t format = 0, channels = 0, bits = 0, blockAlign = 0;
  std::uint32_t rate = 0;
  bool haveFormat = false;
  // 64-bit offsets: a chunk size near 4 GiB must not wrap on a 32-bit target.
  std::uint64_t at = 12;
  // A chunk header takes 8 bytes; fewer bytes at the end are ignored.
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* chunk = bytes.data() + at;
    std::uint32_t size = U32(chunk + 4);
    std::size_t body = static_cast<std::size_t>(at + 8);
    std::size_t available = bytes.size() - body;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      // Both tests are needed: the size is what the file claims, the other is what is really
      // there.
      if (size < 16 || available < 16) {
        error = "its format chunk is cut short";
        return false;
      }
      const std::uint8_t* f = bytes.data() + body;
      format = U16(f);
      channels = U16(f + 2);
      rate = U32(f + 4);
      blockAlign = U16(f + 12);
      bits = U16(f + 14);
      if (format == kExtensible) {
        if (size < 40 || available < 40) {
          error = "its extensible format chunk is cut short";
          return false;
        }
        format = U16(f + 24);  // the sub-format GUID begins with the plain format code
      }
      haveFormat = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) {
        error = "its data comes before its format";
        return false;
      }
      bool supported = (format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                       (format == kFloat && (bits == 32 || bits == 64));
      if (!supported) {
        error = "sample format " + std::to_string(format) + " with " + std::to_string(bits) + " bits is not read";
        return false;
      }
      // Also keeps the block size above zero for the division below, as channels and bytes per
      // sample are both at least 1 here.
      if (channels < 1 || rate < 1 || blockAlign != channels * (bits / 8)) {
        error = "no channels, no sample rate or a block size that does not fit them";
        return false;
      }
      std::size_t length = std::min<std::size_t>(size, available);
      // Drops a partial last frame: 10 bytes of 4-byte blocks give 2 frames.
      std::size_t frames = length / blockAlign;
      out.channels = channels;
      out.frequency = static_cast<int>(rate);
      out.samples.resize(frames * channels);
      const std::uint8_t* p = bytes.data() + body;
      for (std::size_t i = 0; i < out.samples.size(); ++i, p += bits / 8) out.samples[i] = Sample(p, format, bits);
      return true;
    }
    // Chunks are padded to an even length.
    at = static_cast<std::uint64_t>(body) + size + (size & 1u);
  }
  error = haveFormat ? "it has no data chunk" : "it has no format chunk";
  return false;
}

}  // namespace engine
