/*
 * Builds small WAV files in memory, byte by byte, and checks what DecodeWav makes of them.
 * FmtChunk and Chunk produce single chunks and Riff joins them in the order given, so a test can
 * also leave out, reorder or cut short a part. One table covers files that must decode to given
 * 16-bit samples, another covers files that must be refused with a fitting reason. A last test
 * compares DecodeWav with detail::DecodeAudioFile on the sounds in the source assets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioClip.h"
#include "engine/audio/WavReader.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

// WAV numbers are little-endian, so the low byte goes first: 0x1234 is stored as 0x34, 0x12. Bits
// above the sixteenth are dropped.
void Put16(Bytes& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
// Byte by byte: GCC 12 takes a range insert into an empty vector for an overflow.
void PutTag(Bytes& b, const char* tag) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// The defaults describe plain 16-bit mono PCM, so each case names only the fields in which it
// differs.
struct Format {
  unsigned code = 1;
  unsigned channels = 1;
  std::uint32_t rate = 22050;
  unsigned bits = 16;
  bool extensible = false;
};

Bytes FmtChunk(const Format& f) {
  Bytes b;
  PutTag(b, "fmt ");
  // The extensible form adds 24 bytes to the plain 16: the extension's own size field, then the 22
  // bytes that this field announces.
  Put32(b, f.extensible ? 40 : 16);
  Put16(b, f.extensible ? 0xFFFE : f.code);
  Put16(b, f.channels);
  Put32(b, f.rate);
  // Bytes per second, then bytes per frame: 48000 Hz stereo at 24 bits gives 288000 and 6.
  Put32(b, f.rate * f.channels * f.bits / 8);
  Put16(b, f.channels * f.bits / 8);
  Put16(b, f.bits);
  if (f.extensible) {
    Put16(b, 22);
    Put16(b, f.bits);
    Put32(b, 0);
    Put16(b, f.code);  // the sub-format GUID starts with the plain code
    for (int i = 0; i < 14; ++i) b.push_back(0);
  }
  return b;
}

// The size field holds the body's length unless declared gives another value, which lets a test
// claim more data than there is. An odd body gets a padding byte that the size does not count: {1,
// 2, 3} declares 3 but takes 4 bytes.
Bytes Chunk(const char* tag, const Bytes& body, std::uint32_t declared = 0xFFFFFFFF) {
  Bytes b;
  PutTag(b, tag);
  Put32(b, declared == 0xFFFFFFFF ? static_cast<std::uint32_t>(body.size()) : declared);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() & 1) b.push_back(0);
  return b;
}

Bytes Riff(std::initializer_list<Bytes> chunks) {
  Bytes b;
  PutTag(b, "RIFF");
  Put32(b, 0);
  PutTag(b, "WAVE");
  for (auto& c : chunks) b.insert(b.end(), c.begin(), c.end());
  // The size is known only once all chunks are in, so it replaces the zero written above. It
  // leaves out the first 8 bytes, the tag and the size field itself.
  std::uint32_t size = static_cast<std::uint32_t>(b.size() - 8);
  std::memcpy(b.data() + 4, &size, 4);
  return b;
}

Bytes Float32(std::initializer_list<float> values) {
  Bytes b;
  for (float v : values) {
    std::uint32_t raw;
    // Copies the bit pattern; a cast would convert the value to an integer instead.
    std::memcpy(&raw, &v, 4);
    Put32(b, raw);
  }
  return b;
}

struct Case {
  const char* name;
  Bytes file;
  int channels;
  int frequency;
  std::vector<std::int16_t> samples;
};

TEST(WavReader, DecodesEachSampleFormatToSixteenBits) {
  // 8-bit samples are centred on 0x80, so 0xFF becomes 127 << 8 and 0x00 becomes -32768. In the
  // 24-bit case the lowest byte, 0x11, is dropped. Floats scale by 32767 after clamping, so -2.0
  // gives -32767. The short stereo data claims 400 bytes but has six with its padding: one frame
  // of four bytes is kept and the rest is dropped.
  const Case cases[] = {
      {"16-bit mono", Riff({FmtChunk({}), Chunk("data", {0x34, 0x12, 0x00, 0x80})}), 1, 22050, {0x1234, -32768}},
      {"8-bit is unsigned", Riff({FmtChunk({.bits = 8}), Chunk("data", {0x80, 0xFF, 0x00})}), 1, 22050,
       {0, 127 << 8, -32768}},
      {"24-bit keeps the top bytes", Riff({FmtChunk({.channels = 2, .rate = 48000, .bits = 24}),
                                          Chunk("data", {0x11, 0x34, 0x12, 0x00, 0x00, 0x80})}),
       2, 48000, {0x1234, -32768}},
      {"float is clamped", Riff({FmtChunk({.code = 3, .bits = 32}), Chunk("data", Float32({0.5f, -2.0f, 1.0f}))}), 1,
       22050, {16384, -32767, 32767}},
      {"extensible header", Riff({FmtChunk({.extensible = true}), Chunk("data", {0xFF, 0x7F})}), 1, 22050, {32767}},
      {"odd chunk before the data is padded", Riff({FmtChunk({}), Chunk("LIST", {1, 2, 3}), Chunk("data", {2, 0})}),
       1, 22050, {2}},
      {"data cut short keeps whole frames",
       Riff({FmtChunk({.channels = 2}), Chunk("data", {1, 0, 2, 0, 3}, 400)}), 2, 22050, {1, 2}},
  };
  for (const auto& c : cases) {
    DecodedSound sound;
    std::string error;
    ASSERT_TRUE(DecodeWav(c.file, sound, error)) << c.name << ": " << error;
    EXPECT_EQ(sound.channels, c.channels) << c.name;
    EXPECT_EQ(sound.frequency, c.frequency) << c.name;
    EXPECT_EQ(sound.samples, c.samples) << c.name;
  }
}

TEST(WavReader, RefusesWhatItCannotReadWithAReason) {
  const struct {
    const char* name;
    Bytes file;
    const char* reason;
  } cases[] = {
      {"not RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF WAVE"},
      {"data before format", Riff({Chunk("data", {0, 0}), FmtChunk({})}), "before its format"},
      {"12-bit samples", Riff({FmtChunk({.bits = 12}), Chunk("data", {0, 0})}), "12 bits"},
      {"compressed", Riff({FmtChunk({.code = 2, .bits = 4}), Chunk("data", {0, 0})}), "sample format 2"},
      {"no channels", Riff({FmtChunk({.channels = 0}), Chunk("data", {0, 0})}), "no channels"},
      {"no data", Riff({FmtChunk({})}), "no data chunk"},
      {"format cut short", Riff({Chunk("fmt ", {1, 0, 1, 0})}), "cut short"},
      {"chunk size near 4 GiB", Riff({Chunk("JUNK", {}, 0xFFFFFFF0), FmtChunk({}), Chunk("data", {0, 0})}),
       "no format chunk"},
  };
  for (const auto& c : cases) {
    DecodedSound sound;
    std::string error;
    EXPECT_FALSE(DecodeWav(c.file, sound, error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

// The browser build reads the shipped sounds with this reader instead of
// libsndfile: both must hear the same samples.
TEST(WavReader, ReadsEveryShippedSoundAsLibsndfileDoes) {
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(FARTGAME_SOURCE_ASSETS_DIR) / "Sounds")) {
    if (entry.path().extension() != ".wav") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first argument stop the line from being parsed as a
    // function declaration.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedSound sound;
    std::string error;
    ASSERT_TRUE(DecodeWav(bytes, sound, error)) << entry.path() << ": " << error;
    auto reference = detail::DecodeAudioFile(entry.path(), "reference", error);
    ASSERT_TRUE(reference) << entry.path() << ": " << error;
    EXPECT_EQ(sound.channels, reference->channels()) << entry.path();
    EXPECT_EQ(sound.frequency, reference->frequency()) << entry.path();
    EXPECT_EQ(sound.samples, reference->samples()) << entry.path();
    ++compared;
  }
  // Without this, an empty folder would let the test pass with nothing compared.
  EXPECT_GT(compared, 0) << "no shipped sounds were found";
}

}  // namespace
