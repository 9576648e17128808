/*
 * Checks the sound files in the assets folder: each file of a fresh generator run must match its
 * committed copy byte for byte, the farts must wander in pitch while the coin holds one, and .wav
 * files must stay small. Pitch is measured on decoded samples, the comparison on raw bytes.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/HeadlessConfig.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSounds = fs::path(FARTGAME_SOURCE_ASSETS_DIR) / "Sounds";

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<float> Read(const fs::path& file, int& rate) {
  SF_INFO info{};
  SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
  // An empty result stands for a file that could not be opened; `rate` then keeps the caller's
  // value.
  if (!sf) return {};
  std::vector<float> x(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(sf, x.data(), info.frames);
  sf_close(sf);
  rate = info.samplerate;
  return x;
}

/// Strongest autocorrelation period between 40 and 400 Hz in a window, as a frequency.
double Pitch(const std::vector<float>& x, std::size_t at, int rate, int window = 1024) {
  double best = 0;
  int bestLag = 0;
  // A lag is a period in samples, so short lags mean high pitches. At 22050 Hz the search covers
  // lags 55 to 550, roughly 400 down to 40 Hz.
  for (int lag = rate / 400; lag < rate / 40; ++lag) {
    double sum = 0;
    for (int i = 0; i + lag < window && at + i + lag < x.size(); ++i) sum += x[at + i] * x[at + i + lag];
    if (sum > best) {
      best = sum;
      bestLag = lag;
    }
  }
  // Without a positive sum, as in silence, the lag is still 0 and the pitch is reported as 0.
  return bestLag ? double(rate) / bestLag : 0;
}

TEST(Soundgen, CommittedSoundsAreExactlyWhatTheGeneratorWrites) {
  fs::path out = testsupport::ProcessTempDir() / "soundgen";
  fs::remove_all(out);
  std::string command = std::string(FARTGAME_TEST_BINARY_DIR) + "/bin/soundgen --out " + out.string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  int count = 0;
  for (auto& entry : fs::directory_iterator(out)) {
    ++count;
    fs::path committed = kSounds / entry.path().filename();
    ASSERT_TRUE(fs::exists(committed)) << committed << " is generated but not committed";
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary files on a mismatch.
    EXPECT_TRUE(Bytes(entry.path()) == Bytes(committed))
        << entry.path().filename() << " differs: run tools/soundgen/generate.sh and commit";
  }
  // Catches a generator that succeeds but writes next to nothing, which the loop alone would let
  // pass.
  EXPECT_GE(count, 15);
  fs::remove_all(out);
}

TEST(Soundgen, FartsAreLowWobblyBuzzesAndBeepsAreSteady) {
  for (auto& entry : fs::directory_iterator(kSounds)) {
    std::string name = entry.path().stem().string();
    if (name.rfind("fart_", 0) != 0) continue;
    int rate = 0;
    auto x = Read(entry.path(), rate);
    ASSERT_FALSE(x.empty()) << name;
    std::vector<double> pitches;
    // Windows of 1024 samples are taken every 2048 and must end within the first 80 percent of the
    // samples, which leaves the tail out.
    for (std::size_t at = 0; at + 1024 < x.size() * 8 / 10; at += 2048) pitches.push_back(Pitch(x, at, rate));
    ASSERT_GE(pitches.size(), 3u) << name;
    // Sorting yields the median and puts the lowest and highest pitch at the ends: 100 and 106 Hz
    // pass the last check, 100 and 104 Hz do not.
    std::sort(pitches.begin(), pitches.end());
    double median = pitches[pitches.size() / 2];
    EXPECT_GT(median, 40) << name;
    EXPECT_LT(median, 350) << name;
    // Not a held note: the buzz wanders.
    EXPECT_GT(pitches.back() / pitches.front(), 1.05) << name;
  }
  int rate = 0;
  auto coin = Read(kSounds / "coin.wav", rate);
  std::vector<double> pitches;
  for (std::size_t at = 2048; at + 1024 < coin.size() / 2; at += 1024) pitches.push_back(Pitch(coin, at, rate));
  ASSERT_FALSE(pitches.empty());
  // Lags are whole samples, so windows with the same best lag give the identical double, and equal
  // extremes mean one pitch throughout.
  EXPECT_DOUBLE_EQ(*std::min_element(pitches.begin(), pitches.end()), *std::max_element(pitches.begin(), pitches.end()));
}

TEST(Soundgen, SoundsAreShortAndSmall) {
  for (auto& entry : fs::directory_iterator(kSounds)) {
    if (entry.path().extension() != ".wav") continue;
    EXPECT_LT(fs::file_size(entry.path()), 100u * 1024) << entry.path().filename();
  }
}

}  // namespace
