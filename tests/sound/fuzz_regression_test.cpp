// Every input kept from fuzzing the audio loader chain (tests/fixtures/fuzz/ogg) goes through the
// chain again: each ends in a sound sample or null, and nothing escapes. Some of them have a
// known answer, checked on its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound/ogg_fixture.h"
#include "sound/ogg_loader.h"
#include "sound/sample_loader.h"

namespace {

const std::filesystem::path kFixtures = std::filesystem::path(INTRO_SOURCE_DIR) / "tests/fixtures/fuzz/ogg";

std::vector<uint8_t> ReadFixture(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::shared_ptr<TAudioSample> Load(const std::vector<uint8_t>& file) {
  StartOggLoader();
  return LoadAudioSampleFromUrl(StreamOver(file));
}

TEST(OggFuzzRegression, EveryKeptInputGivesASoundSampleOrNull) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures)) {
    SCOPED_TRACE(entry.path().filename().string());
    const std::vector<uint8_t> file = ReadFixture(entry.path());
    std::shared_ptr<TAudioSample> sample;
    ASSERT_NO_THROW(sample = Load(file));
    ++count;
    if (!sample) continue;
    ASSERT_TRUE(sample->format == Mono16LE || sample->format == Stereo16LE);
    EXPECT_EQ(int64_t{sample->capacity}, int64_t{sample->length} * BytesPerSampleFrame[sample->format]);
    EXPECT_LE(int64_t{sample->length}, int64_t{2048} * static_cast<int64_t>(file.size()));
  }
  EXPECT_GT(count, 0) << "no fixtures found in " << kFixtures;
}

// Inputs whose outcome is known: the reason each was kept is in its name.
struct KnownOutcome {
  const char* file;
  bool loads;
};

TEST(OggFuzzRegression, KeptInputsWithAKnownOutcome) {
  const KnownOutcome cases[] = {
      // Its last page promises 536 million frames from 9.5 KB: refused, not 2 GB of silence.
      {"promise_too_long.ogg", false},
      // vorbisfile itself fails to open it (and leaks a little inside the open call).
      {"leak_serials.ogg", false},
  };
  for (const KnownOutcome& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(Load(ReadFixture(kFixtures / c.file)) != nullptr, c.loads);
  }
}

// The bound on the announced length keeps honest files: one that promises a little more than it
// holds still loads (the rest is silence), at the announced length.
TEST(OggFuzzRegression, ModestPromisesStillLoad) {
  const std::vector<uint8_t> file = EncodeOgg({2, 8000, 40000, 100000});
  auto sample = Load(file);
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->length, 140000);
}

}  // namespace
