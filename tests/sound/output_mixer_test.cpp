/*
 * Checks how output buffers are mixed into 16-bit stereo: volume, pan, rate, looping, locking, and
 * what becomes of buffers once their output is released. Most tests create buffers on a capture
 * output, fill them under a lock, start them and compare the exact values that Mix returns, so
 * nothing depends on timing. Each Mix call moves the playing buffers on, so the order of calls
 * within a test matters. The last test runs the SDL output instead, where the mixing happens on a
 * callback thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "sound/output/capture/capture_audio_output.h"
#include "sound/output/sdl/sdl_audio_output.h"

namespace {

constexpr int32_t kAllControls = OutputStatic | OutputCtrlFrequency | OutputCtrlPan | OutputCtrlVolume | OutputSoftware;

class OutputMixer : public ::testing::Test {
 protected:
  // A stereo 16-bit buffer at 44 100 Hz holding `frames` (left, right pairs).
  std::shared_ptr<OutputBuffer> Buffer(const std::vector<int16_t>& frames, int32_t flags = kAllControls,
                                        PcmFormat format = {}) {
    std::shared_ptr<OutputBuffer> buffer;
    // Sizes are in bytes: 4 stereo frames are 8 values and therefore 16 bytes.
    const int32_t bytes = static_cast<int32_t>(frames.size() * sizeof(int16_t));
    EXPECT_EQ(output->CreateStaticBuffer(format, bytes, flags, buffer), OutputOk);
    Fill(*buffer, frames.data(), bytes);
    return buffer;
  }
  // Locking is expected to expose the whole buffer, so count has to equal the full size; partial
  // writes are not supported here.
  static void Fill(OutputBuffer& buffer, const void* bytes, int32_t count) {
    uint8_t* data = nullptr;
    int32_t size = 0;
    ASSERT_EQ(buffer.Lock(&data, &size), OutputOk);
    ASSERT_EQ(size, count);
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (count > 0) std::memcpy(data, bytes, static_cast<size_t>(count));
    ASSERT_EQ(buffer.Unlock(), OutputOk);
  }
  static std::vector<int16_t> Constant(int16_t left, int16_t right, int frames) {
    // A negative frame count becomes zero here; cast directly to size_t it would ask for an
    // enormous vector.
    std::vector<int16_t> v(2 * static_cast<size_t>(std::max(frames, 0)));
    for (size_t i = 0; i < v.size(); i += 2) v[i] = left, v[i + 1] = right;
    return v;
  }

  // gtest builds a new fixture object for each test, so this runs again every time and every test
  // opens its output anew.
  std::shared_ptr<CaptureAudioOutput> output = CaptureAudioOutput::Open();
};

// The amplitude factor is 10^(value / 2000): -2000 is -20 dB and turns 10000 into 1000, while -600
// gives 0.501 and so 5012. A positive pan weakens the left side, a negative one the right. At
// -10000 the side is silent.
TEST_F(OutputMixer, VolumeAndPanAreHundredthsOfADecibel) {
  auto buffer = Buffer(Constant(10000, 10000, 4));
  struct Case {
    int32_t volume, pan;
    int16_t left, right;
  } cases[] = {
      {0, 0, 10000, 10000},    {-2000, 0, 1000, 1000},  {0, 2000, 1000, 10000}, {0, -2000, 10000, 1000},
      {-600, 0, 5012, 5012},   {-10000, 0, 0, 0},       {0, 10000, 0, 10000},   {0, -10000, 10000, 0},
      {500, 20000, 0, 10000},  // clamped to full volume and only the right side
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
    buffer->SetVolume(c.volume);
    buffer->SetPan(c.pan);
    // Each case mixes one frame and the buffer holds only four, so it is rewound before every
    // case.
    buffer->SetCurrentPosition(0);
    buffer->Play(false);
    const std::vector<int16_t> mixed = output->Mix(1);
    EXPECT_EQ(mixed[0], c.left);
    EXPECT_EQ(mixed[1], c.right);
  }
}

TEST_F(OutputMixer, BuffersAddUpAndSaturate) {
  auto up = Buffer(Constant(30000, -30000, 2));
  auto again = up->Duplicate();
  auto small = Buffer(Constant(100, -200, 2));
  for (auto* b : {up.get(), again.get(), small.get()}) b->Play(false);
  const std::vector<int16_t> mixed = output->Mix(3);
  // The left sum is 30000 + 30000 + 100 = 60100 and is held at 32767, the right sum -60200 at
  // -32768. All buffers have two frames, so the third is silence.
  EXPECT_EQ(mixed, (std::vector<int16_t>{32767, -32768, 32767, -32768, 0, 0}));
}

TEST_F(OutputMixer, FrequencyStepsThroughTheDataWithLinearInterpolation) {
  std::vector<int16_t> ramp;
  for (int i = 0; i < 8; ++i) ramp.insert(ramp.end(), {static_cast<int16_t>(i * 100), static_cast<int16_t>(-i * 100)});
  auto buffer = Buffer(ramp);
  // Half the output rate advances half a frame per output frame, so every second value is the mean
  // of its neighbours: 0, 50, 100.
  ASSERT_EQ(buffer->SetFrequency(22050), OutputOk);
  buffer->Play(false);
  const std::vector<int16_t> mixed = output->Mix(6);
  EXPECT_EQ(mixed, (std::vector<int16_t>{0, 0, 50, -50, 100, -100, 150, -150, 200, -200, 250, -250}));
  // Six half steps have brought the position to frame 3, which the change of rate keeps. Steps of
  // two then read frames 3 and 5, hence 300 and 500.
  buffer->SetFrequency(88200);  // two frames a step
  EXPECT_EQ(output->Mix(2), (std::vector<int16_t>{300, -300, 500, -500}));
}

TEST_F(OutputMixer, FrequencyIsClampedAndZeroMeansTheBuffersOwnRate) {
  auto buffer = Buffer(Constant(1, 1, 4), kAllControls, {2, 16, 32000});
  EXPECT_EQ(buffer->Frequency(), 32000);
  // Rates are held between 100 and 200000. Zero comes right after the clamped 200000, which shows
  // that it restores the format's 32000 and does not merely keep the last setting.
  for (auto [asked, got] : {std::pair{50, 100}, {1000000, 200000}, {0, 32000}, {22050, 22050}}) {
    buffer->SetFrequency(asked);
    EXPECT_EQ(buffer->Frequency(), got) << asked;
  }
}

TEST_F(OutputMixer, LoopingRepeatsTheWholeBufferAndOnceStopsAtItsEnd) {
  std::vector<int16_t> frames;
  for (int i = 0; i < 5; ++i) frames.insert(frames.end(), {static_cast<int16_t>(i + 1), static_cast<int16_t>(-(i + 1))});
  auto looping = Buffer(frames);
  looping->Play(true);
  std::vector<int16_t> mixed = output->Mix(12);
  // Twelve frames from a buffer of five run 1 to 5 twice and then 1, 2, with no gap at the seam.
  for (int i = 0; i < 12; ++i) EXPECT_EQ(mixed[2 * i], i % 5 + 1) << i;
  int32_t status = 0;
  looping->GetStatus(&status);
  EXPECT_EQ(status, OutputBuffer::kStatusPlaying | OutputBuffer::kStatusLooping);

  // Otherwise the looping buffer would be added to the values expected from the next one.
  looping->Stop();
  auto once = Buffer(frames);
  once->Play(false);
  mixed = output->Mix(7);
  EXPECT_EQ(mixed, (std::vector<int16_t>{1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 0, 0, 0, 0}));
  once->GetStatus(&status);
  EXPECT_EQ(status, 0);
}

TEST_F(OutputMixer, DuplicatesShareTheDataButNotThePosition) {
  auto original = Buffer(Constant(7, 7, 4));
  auto duplicate = original->Duplicate();
  ASSERT_NE(duplicate, nullptr);
  // Written through the original after the duplicate was made, so the duplicate can only play
  // these values if both use the same data.
  const std::vector<int16_t> fresh = {1, 2, 3, 4, 5, 6, 7, 8};
  Fill(*original, fresh.data(), 16);
  original->Play(false);
  output->Mix(2);  // the original moves on alone
  duplicate->Play(false);
  // the original's frames 2 and 3 plus the duplicate's frames 0 and 1, all of the new data
  EXPECT_EQ(output->Mix(2), (std::vector<int16_t>{5 + 1, 6 + 2, 7 + 3, 8 + 4}));
}

TEST_F(OutputMixer, LockedBuffersAreLeftOutOfTheMix) {
  auto buffer = Buffer(Constant(500, 500, 4));
  auto duplicate = buffer->Duplicate();
  buffer->Play(true);
  uint8_t* data = nullptr;
  int32_t size = 0;
  ASSERT_EQ(duplicate->Lock(&data, &size), OutputOk);  // the data is shared, so is the lock
  EXPECT_EQ(buffer->Lock(&data, &size), OutputAlreadyLocked);
  EXPECT_EQ(output->Mix(1), (std::vector<int16_t>{0, 0}));
  // The lock was taken through the duplicate and is released through the original: it belongs to
  // the shared data, not to either buffer. A second unlock reports that nothing is locked.
  ASSERT_EQ(buffer->Unlock(), OutputOk);
  EXPECT_EQ(buffer->Unlock(), OutputNotLocked);
  EXPECT_EQ(output->Mix(1), (std::vector<int16_t>{500, 500}));
}

TEST_F(OutputMixer, EightBitAndMonoDataPlayOnBothSides) {
  const uint8_t mono8[] = {255, 0, 128};
  std::shared_ptr<OutputBuffer> buffer;
  ASSERT_EQ(output->CreateStaticBuffer({1, 8, 44100}, 3, kAllControls, buffer), OutputOk);
  Fill(*buffer, mono8, 3);
  buffer->Play(false);
  // 8-bit data is unsigned around 128 and scaled by 256: (255 - 128) * 256 = 32512, (0 - 128) *
  // 256 = -32768, and 128 is exact silence. The single channel goes to both sides.
  EXPECT_EQ(output->Mix(3), (std::vector<int16_t>{32512, 32512, -32768, -32768, 0, 0}));
}

// A size must be a whole number of frames: stereo 16-bit takes 4 bytes each, so 6 bytes are
// refused. A refused request also leaves the buffer pointer null.
TEST_F(OutputMixer, RefusesWhatItCannotPlay) {
  struct Case {
    const char* what;
    PcmFormat format;
    int32_t bytes;
  } cases[] = {
      {"three channels", {3, 16, 44100}, 12},   {"12 bits", {2, 12, 44100}, 12},
      {"no rate", {2, 16, 0}, 12},              {"a rate above 200 000", {2, 16, 400000}, 12},
      {"half a frame", {2, 16, 44100}, 6},      {"negative size", {2, 16, 44100}, -4},
  };
  for (const Case& c : cases) {
    std::shared_ptr<OutputBuffer> buffer;
    EXPECT_EQ(output->CreateStaticBuffer(c.format, c.bytes, kAllControls, buffer), OutputInvalidParam) << c.what;
    EXPECT_EQ(buffer, nullptr) << c.what;
  }
  // Created without any control flag, so each setter is refused and the volume stays at its
  // initial 0, which is full volume.
  auto fixed = Buffer(Constant(1, 1, 2), OutputStatic);
  EXPECT_EQ(fixed->SetVolume(-100), OutputControlUnavailable);
  EXPECT_EQ(fixed->SetPan(100), OutputControlUnavailable);
  EXPECT_EQ(fixed->SetFrequency(22050), OutputControlUnavailable);
  EXPECT_EQ(fixed->Volume(), 0);
}

TEST_F(OutputMixer, AnEmptyBufferFinishesAtOnce) {
  auto empty = Buffer({});
  // Looping is asked for on purpose: with no frames there is no end to wrap around from, so the
  // buffer must not count as playing at all.
  empty->Play(true);
  int32_t status = -1;
  empty->GetStatus(&status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(output->Mix(1), (std::vector<int16_t>{0, 0}));
}

// Buffers may outlive their output. Calls on them still return OutputOk, yet Play no longer starts
// anything and Mix stays silent; only making new buffers fails, with null from Duplicate and
// OutputReleased from the output.
TEST_F(OutputMixer, AReleasedOutputSilencesItsBuffers) {
  auto buffer = Buffer(Constant(500, 500, 4));
  buffer->Play(true);
  output->Release();
  int32_t status = -1;
  EXPECT_EQ(buffer->GetStatus(&status), OutputOk);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(buffer->Play(true), OutputOk);
  EXPECT_EQ(output->Mix(2), (std::vector<int16_t>{0, 0, 0, 0}));
  EXPECT_EQ(buffer->Duplicate(), nullptr);
  std::shared_ptr<OutputBuffer> another;
  EXPECT_EQ(output->CreateStaticBuffer({}, 4, kAllControls, another), OutputReleased);
}

}  // namespace

namespace {

// The SDL back end over SDL's stand-in driver: its callback thread mixes while the main thread
// makes, plays and drops buffers, and the device closes under a playing buffer.
TEST(SdlAudioOutput, BuffersLiveAndDieBesideTheCallbackThread) {
  // Has to be set before the first Open, because SDL chooses its driver when audio starts up. This
  // driver needs no sound hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Without the argument such a driver is turned down and Open gives null; passing true accepts
  // it.
  EXPECT_EQ(SdlAudioOutput::Open(), nullptr);
  auto output = SdlAudioOutput::Open(true);
  ASSERT_NE(output, nullptr);
  std::vector<std::shared_ptr<OutputBuffer>> buffers;
  for (int i = 0; i < 50; ++i) {
    std::shared_ptr<OutputBuffer> buffer;
    ASSERT_EQ(output->CreateStaticBuffer({2, 16, 44100}, 4096, kAllControls, buffer), OutputOk);
    buffer->Play(true);
    // Only the duplicate is kept. The looping original loses its last reference here at the end of
    // each round, possibly while the callback thread is mixing it.
    buffers.push_back(buffer->Duplicate());
    buffers.back()->Play(false);
    buffer->SetFrequency(22050 + i);
  }
  // Drops the later 25 duplicates with the device still open; the other 25 live on past Release.
  buffers.resize(25);
  output->Release();
  int32_t status = -1;
  EXPECT_EQ(buffers.front()->GetStatus(&status), OutputOk);
  EXPECT_EQ(status, 0);
}

}  // namespace
