/*
 * Drives the mixer through the capture output, so that what a device would play comes back as
 * numbers. Sounds are built from a ramp whose samples tell their own frame number, and a pull from
 * the output moves playback on, so a list of expected values proves both what is heard and from
 * which position. A sound keeps a chain of buffers and a channel borrows one of them; the tests
 * follow that borrowing through pausing, reuse, dropped channels, dropped sounds and a restarted
 * device. The fixture switches the capture output on before selecting the driver, because the
 * selection needs an output to open.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "sound/audio.h"
#include "sound/mixer_driver.h"
#include "sound/mixer_sound.h"
#include "sound/output/capture/capture_audio_output.h"
#include "sound/output/open_audio_output.h"

namespace {

class MixerDriver : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running, so tests may use driver and output
  // without checking them.
  void SetUp() override {
    UseCaptureAudioOutput();
    ASSERT_EQ(SelectAudioDriver("Mixer"), 1);
    driver = std::dynamic_pointer_cast<MixerAudioDriver>(CurrentAudioDriver());
    ASSERT_NE(driver, nullptr);
    output = std::dynamic_pointer_cast<CaptureAudioOutput>(driver->_device->_output);
    ASSERT_NE(output, nullptr);
  }
  void TearDown() override {
    ShutdownAudio();
    UseCaptureAudioOutput(false);
  }

  // Frame i: left 10 + i, right -(10 + i); small enough that two plays add up unsaturated.
  static std::shared_ptr<TAudioSample> Sample(int32_t frames, int32_t hertz = 44100) {
    auto sample = TAudioSample::Create(frames, hertz, Stereo16LE);
    auto* words = reinterpret_cast<int16_t*>(sample->samples);
    for (int32_t i = 0; i < frames; ++i) {
      // Values start at 10, so frame 0 can be told from silence, and the right channel is the
      // negated left, which would show up swapped channels.
      words[2 * i] = static_cast<int16_t>(10 + i);
      words[2 * i + 1] = static_cast<int16_t>(-(10 + i));
    }
    return sample;
  }
  std::shared_ptr<MixerSound> Sound(int32_t frames, int32_t flags) {
    // The sample is a temporary, so the driver gets its only reference. The check below is not a
    // fatal one because gtest allows those only in functions that return nothing.
    auto sound = std::dynamic_pointer_cast<MixerSound>(driver->CreateSound(Sample(frames), flags));
    EXPECT_NE(sound, nullptr);
    return sound;
  }
  static std::shared_ptr<MixerChannel> Mine(const std::shared_ptr<TChannel>& channel) {
    return std::dynamic_pointer_cast<MixerChannel>(channel);
  }
  static int Count(std::shared_ptr<TBuf> list) {
    int n = 0;
    for (; list; list = list->_succ) ++n;
    return n;
  }
  // Left channel of the next `frames` mixed frames.
  std::vector<int> Left(int32_t frames) {
    const std::vector<int16_t> mixed = output->Mix(frames);
    std::vector<int> left;
    for (int32_t i = 0; i < frames; ++i) left.push_back(mixed[2 * i]);
    return left;
  }
  // The left values that Sample holds from the given frame on: Ramp(100, 10) is 110 to 119.
  static std::vector<int> Ramp(int from, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(10 + from + i);
    return v;
  }

  std::shared_ptr<MixerAudioDriver> driver;
  std::shared_ptr<CaptureAudioOutput> output;
};

TEST_F(MixerDriver, MusicPlaysLoopingWithTheChannelDefaults) {
  auto sound = Sound(1000, SoundFlagLoop);
  auto channel = Mine(PlaySoundOnChannel(sound));
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->_volume, 1.0f);
  EXPECT_EQ(channel->_pan, 0.0f);
  EXPECT_EQ(channel->_rate, 1.0f);
  EXPECT_EQ(channel->_static, 0);
  EXPECT_EQ(channel->_playFlags, 1);
  const OutputBuffer& buffer = *channel->_buf->_buffer;
  // Full volume and a centred pan are both 0 on the buffer. The frequency is the sample's own
  // times the channel's rate: 44100 * 0.5 = 22050 further down.
  EXPECT_EQ(buffer.Volume(), 0);
  EXPECT_EQ(buffer.Pan(), 0);
  EXPECT_EQ(buffer.Frequency(), 44100);
  EXPECT_EQ(channel->Playing(), 1);
  EXPECT_EQ(channel->SetRate(0.5f), 1);
  EXPECT_EQ(buffer.Frequency(), 22050);
}

TEST_F(MixerDriver, ALoopingSoundIsSampleExactAcrossItsEnd) {
  auto sound = Sound(1000, SoundFlagLoop);
  PlaySoundOnChannel(sound);
  // Odd pulls, as a device's callback would make, across two ends of the loop.
  std::vector<int> heard;
  // The pulls add up to 2600 frames. The second covers frames 333 to 1356 and the fourth 1364 to
  // 2263, so the loop ends at 1000 and 2000 both fall inside a pull, not between two.
  for (int32_t pull : {333, 1024, 7, 900, 336}) {
    const std::vector<int16_t> mixed = output->Mix(pull);
    for (int32_t i = 0; i < pull; ++i) {
      heard.push_back(mixed[2 * i]);
      ASSERT_EQ(mixed[2 * i + 1], -mixed[2 * i]);
    }
  }
  std::vector<int> expected;
  for (int i = 0; i < 2600; ++i) expected.push_back(10 + i % 1000);
  EXPECT_EQ(heard, expected);
}

TEST_F(MixerDriver, ASoundWithoutLoopEndsAndItsChannelLetsGoOfTheBuffer) {
  auto sound = Sound(500, 0);
  auto channel = Mine(PlaySoundOnChannel(sound));
  std::vector<int> expected = Ramp(0, 500);
  expected.resize(800, 0);
  EXPECT_EQ(Left(800), expected);
  EXPECT_EQ(channel->Playing(), 0);
  EXPECT_EQ(channel->SetPaused(0), 0);  // notices the end
  EXPECT_EQ(channel->_buf, nullptr);
}

TEST_F(MixerDriver, PauseHoldsThePositionAndResumeGoesOn) {
  auto sound = Sound(1000, 0);
  auto channel = PlaySoundOnChannel(sound);
  EXPECT_EQ(Left(100), Ramp(0, 100));
  channel->SetPaused(1);
  EXPECT_EQ(channel->Playing(), 0);
  // These 50 silent frames pass on the output but not in the sound, so it resumes at frame 100
  // with value 110.
  EXPECT_EQ(Left(50), std::vector<int>(50, 0));
  channel->SetPaused(0);
  EXPECT_EQ(Left(10), Ramp(100, 10));
}

TEST_F(MixerDriver, ASecondPlayWhileTheFirstPlaysDuplicatesTheBuffer) {
  auto sound = Sound(1000, 0);
  auto first = Mine(PlaySoundOnChannel(sound));
  // Moves the first play on to frame 100, so that both plays can be told apart in the sum: 110 +
  // 10 = 120 comes first.
  Left(100);
  auto second = Mine(PlaySoundOnChannel(sound));
  EXPECT_EQ(Count(sound->_bufs), 2);
  EXPECT_EQ(second->_buf, sound->_bufs);  // the duplicate sits at the head
  EXPECT_EQ(first->_buf, sound->_bufs->_succ);
  EXPECT_NE(second->_buf->_buffer, first->_buf->_buffer);
  // Shared data, own positions: both plays are heard, 100 frames apart.
  const std::vector<int> heard = Left(3);
  EXPECT_EQ(heard, (std::vector<int>{(10 + 100) + 10, (10 + 101) + 11, (10 + 102) + 12}));
}

TEST_F(MixerDriver, AThirdPlayAfterBothFinishedReusesTheFreeHeadBuffer) {
  auto sound = Sound(200, 0);
  auto first = Mine(PlaySoundOnChannel(sound));
  auto second = Mine(PlaySoundOnChannel(sound));
  Left(300);  // both have finished
  // The head is the duplicate made for the second play, so the third play takes its buffer away
  // from that channel.
  const std::shared_ptr<TBuf> head = sound->_bufs;
  auto third = Mine(PlaySoundOnChannel(sound));
  EXPECT_EQ(Count(sound->_bufs), 2);  // no new duplicate
  EXPECT_EQ(third->_buf, head);
  // The channel that held the head lost its claim: it reports nothing and changes nothing.
  EXPECT_EQ(second->Playing(), 0);
  EXPECT_EQ(second->SetVolume(0.0f), 0);
  EXPECT_EQ(second->Stop(), 0);
  // Still full volume: a SetVolume(0) that got through would have left -10000 here.
  EXPECT_EQ(head->_buffer->Volume(), 0);
  EXPECT_EQ(third->Playing(), 1);
  EXPECT_EQ(Left(2), Ramp(0, 2));
}

TEST_F(MixerDriver, VolumeAndPanAreShapedToHundredthsOfADecibel) {
  auto sound = Sound(100, SoundFlagLoop);
  auto channel = PlaySoundOnChannel(sound);
  const OutputBuffer& buffer = *Mine(channel)->_buf->_buffer;
  // Values out of range must land on the nearest limit: volume 2 acts like 1 and -1 like 0, and
  // pan 3 acts like 1. Half volume and half pan both come to 669 hundredths, zero volume and full
  // pan to 10000.
  struct Case {
    float volume, pan;
    int32_t bufferVolume, bufferPan;
  } cases[] = {
      {0.5f, -0.5f, -669, -669}, {2.0f, 0.0f, 0, 0},         {1.0f, 1.0f, 0, 10000},
      {-1.0f, 3.0f, -10000, 10000}, {0.0f, -1.0f, -10000, -10000}, {1.0f, 0.5f, 0, 669},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "volume " << c.volume << " pan " << c.pan);
    channel->SetVolume(c.volume);
    channel->SetPan(c.pan);
    EXPECT_EQ(buffer.Volume(), c.bufferVolume);
    EXPECT_EQ(buffer.Pan(), c.bufferPan);
  }
}

TEST_F(MixerDriver, SettingsMadeBeforeACueApplyToTheBufferItTakes) {
  // A channel allocated on its own is static and has no buffer; its settings are stored and have
  // to reach the buffer once a sound is played on it.
  auto channel = Mine(driver->AllocChannel());
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->_static, 1);
  EXPECT_EQ(channel->SetVolume(0.5f), 0);  // no buffer yet: kept for the cue
  channel->SetPan(-0.5f);
  channel->SetRate(0.5f);
  auto sound = Sound(100, 0);
  EXPECT_EQ(PlaySoundOnChannel(sound, channel), channel);
  const OutputBuffer& buffer = *channel->_buf->_buffer;
  EXPECT_EQ(buffer.Volume(), -669);
  EXPECT_EQ(buffer.Pan(), -669);
  EXPECT_EQ(buffer.Frequency(), 22050);
}

TEST_F(MixerDriver, DroppingACuedChannelStopsItsBufferAPlayingOneKeepsPlaying) {
  auto sound = Sound(1000, 0);
  auto cued = Mine(sound->Cue(nullptr));
  const std::shared_ptr<TBuf> cuedBuf = cued->_buf;
  EXPECT_EQ(cuedBuf->_paused, 1);
  cued.reset();
  // The dropped cue is no longer paused and does not count as active either, which leaves the
  // buffer free for the next play.
  EXPECT_EQ(cuedBuf->_paused, 0);
  EXPECT_EQ(cuedBuf->Active(), 0);

  auto playing = Mine(PlaySoundOnChannel(sound));
  const std::shared_ptr<TBuf> playingBuf = playing->_buf;
  EXPECT_EQ(playingBuf, cuedBuf);  // the free buffer was reused
  playing.reset();
  EXPECT_EQ(playingBuf->Playing(), 1);
  EXPECT_EQ(Left(5), Ramp(0, 5));
}

TEST_F(MixerDriver, BuffersOfADroppedSoundWaitOnTheLonelyListUntilTheyStop) {
  auto sound = Sound(300, 0);
  PlaySoundOnChannel(sound);  // the channel is dropped at once; the buffer plays on
  sound.reset();
  ASSERT_NE(driver->_device->_lonely, nullptr);
  // A weak reference, as a shared one would keep the buffer alive and spoil the check for its
  // release at the end.
  const std::weak_ptr<OutputBuffer> lonelyBuffer = driver->_device->_lonely->_buffer;
  driver->_device->FlushLonely();
  EXPECT_EQ(Count(driver->_device->_lonely), 1);  // still playing: kept
  EXPECT_EQ(Left(3), Ramp(0, 3));
  Left(400);
  auto other = Sound(10, 0);  // creating a sound flushes the list
  EXPECT_EQ(driver->_device->_lonely, nullptr);
  EXPECT_TRUE(lonelyBuffer.expired());
}

TEST_F(MixerDriver, SoundsOfAnOlderGenerationHandNothingOver) {
  auto sound = Sound(300, SoundFlagLoop);
  auto channel = PlaySoundOnChannel(sound);
  ASSERT_EQ(SelectAudioDriver("mixer"), 1);  // shut down and started again: a new generation
  EXPECT_EQ(channel->Playing(), 0);  // its buffer went with the old device
  EXPECT_EQ(channel->Stop(), 1);
  // A sound from before the restart still gives a channel, but one that does not play.
  EXPECT_EQ(sound->Play(nullptr)->Playing(), 0);
  channel.reset();
  sound.reset();
  // Neither the old channel nor the old sound may put its buffer on the restarted device's list.
  EXPECT_EQ(driver->_device->_lonely, nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<CaptureAudioOutput>(driver->_device->_output)->Mix(1), (std::vector<int16_t>{0, 0}));
}

TEST_F(MixerDriver, BigEndianSamplesAreConvertedAndEightBitOnesPlayAsTheyCome) {
  auto big = Sample(4)->Convert(Stereo16BE);
  auto sound = driver->CreateSound(big, 0);
  PlaySoundOnChannel(sound);
  EXPECT_EQ(Left(4), Ramp(0, 4));

  auto mono8 = Sample(4)->Convert(Mono8);
  PlaySoundOnChannel(driver->CreateSound(mono8, 0));
  // The first sound's 4 frames are used up, so this frame holds the 8-bit sound alone, the same on
  // both sides because it is mono.
  const std::vector<int16_t> mixed = output->Mix(1);
  EXPECT_EQ(mixed[0], mixed[1]);
  EXPECT_EQ(mixed[0], (127 - 128) * 256);  // the mean of 10 and -10 is 0: (0 + 32768) / 257 = 127
}

TEST_F(MixerDriver, BufferFlagsFollowTheHardwareFlagAndTheDriverMode) {
  EXPECT_TRUE(Sound(4, SoundFlagLoop)->_buffer->Flags() & OutputSoftware);
  EXPECT_FALSE(Sound(4, SoundFlagLoop | SoundFlagHardware)->_buffer->Flags() & OutputSoftware);
  const int32_t controls = OutputStatic | OutputCtrlFrequency | OutputCtrlPan | OutputCtrlVolume;
  EXPECT_EQ(Sound(4, 0)->_buffer->Flags() & controls, controls);

  auto forced = MixerAudioDriver::Create("Software", 1);
  AudioDriverRegistration forcedFirst(forced);
  ASSERT_EQ(SelectAudioDriver("software"), 1);
  // Mode 1 overrides the request for hardware. The sound is declared after the registration and is
  // therefore released before the driver leaves the list.
  auto sound = std::dynamic_pointer_cast<MixerSound>(forced->CreateSound(Sample(4), SoundFlagHardware));
  ASSERT_NE(sound, nullptr);
  EXPECT_TRUE(sound->_buffer->Flags() & OutputSoftware);
}

// The track must never exist twice: a sample handed over as its only reference gives its memory
// to the sound's buffer. One that someone else still holds is copied and stays as it was.
TEST_F(MixerDriver, ASampleHandedOverGivesItsMemoryAndAKeptOneIsCopied) {
  auto handed = Sample(100);
  const uint8_t* memory = handed->samples;
  auto sound = std::dynamic_pointer_cast<MixerSound>(driver->CreateSound(std::move(handed), SoundFlagLoop));
  ASSERT_NE(sound, nullptr);
  uint8_t* data = nullptr;
  int32_t size = 0;
  ASSERT_EQ(sound->_buffer->Lock(&data, &size), OutputOk);
  EXPECT_EQ(data, memory) << "copied, not taken over";
  EXPECT_EQ(size, 400);
  ASSERT_EQ(sound->_buffer->Unlock(), OutputOk);
  PlaySoundOnChannel(sound);
  EXPECT_EQ(Left(100), Ramp(0, 100));

  auto kept = Sample(100);
  auto copy = std::dynamic_pointer_cast<MixerSound>(driver->CreateSound(kept, 0));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->_buffer->Lock(&data, &size), OutputOk);
  EXPECT_NE(data, kept->samples);
  data[0] = 99;  // writing the sound's buffer leaves the sample alone
  ASSERT_EQ(copy->_buffer->Unlock(), OutputOk);
  EXPECT_EQ(kept->length, 100);
  // Shared memory would show here, as the 99 would have replaced the first byte of this value.
  EXPECT_EQ(reinterpret_cast<int16_t*>(kept->samples)[0], 10);

  // The same through loading: the intro hands its decoded track over this way.
  auto loaded = Sample(50);
  const uint8_t* loadedMemory = loaded->samples;
  // The sample travels inside the URL object; if another reference to it stayed behind on the way,
  // the data would be copied.
  auto viaUrl = std::dynamic_pointer_cast<MixerSound>(LoadSoundFromUrl(SoundUrl(std::move(loaded)), 0));
  ASSERT_NE(viaUrl, nullptr);
  ASSERT_EQ(viaUrl->_buffer->Lock(&data, &size), OutputOk);
  EXPECT_EQ(data, loadedMemory);
  ASSERT_EQ(viaUrl->_buffer->Unlock(), OutputOk);
}

TEST_F(MixerDriver, ASampleTheOutputCannotHoldRaisesCreateSoundBufferFailed) {
  uint8_t bytes[4] = {};
  try {
    // One frame with format 0: the failure has to arrive as a runtime_error with exactly the text
    // below.
    driver->CreateSound(TAudioSample::CreateStatic(bytes, 1, 44100, 0), 0);
    FAIL() << "no failure raised";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "CreateSoundBuffer failed (1)");
  }
}

}  // namespace
