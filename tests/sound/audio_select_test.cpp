#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/embedded_files.h"
#include "sound/audio.h"
#include "sound/mixer_driver.h"
#include "sound/mixer_sound.h"
#include "sound/ogg_fixture.h"
#include "sound/ogg_loader.h"
#include "sound/output/capture/capture_audio_output.h"
#include "sound/output/open_audio_output.h"
#include "sound/output/sdl/sdl_audio_output.h"
#include "support/exit_actions.h"

namespace {

// SDL's stand-in driver: opens "successfully" on any machine, yet is no sound card.
void WithoutSoundCard() { setenv("SDL_AUDIODRIVER", "dummy", 1); }

class AudioSelect : public ::testing::Test {
 protected:
  // No driver is chosen here, so a test can still decide whether the first selection finds an
  // output.
  void SetUp() override {
    WithoutSoundCard();
    StartStreamModule();
    StartOggLoader();
    RegisterEmbeddedFile("audio_select.ogg", StereoOgg().data(), static_cast<int32_t>(StereoOgg().size()));
  }
  // The driver is shut down while the capture output is still switched on; only then is that
  // switched off, so the next test starts without it.
  void TearDown() override {
    ShutdownAudio();
    UseCaptureAudioOutput(false);
  }
};

TEST_F(AudioSelect, WithoutADeviceTheSilentDriverPlaysAndLoadingStillDecodes) {
  EXPECT_EQ(CurrentAudioDriver()->Name(), "Null");
  auto sound = LoadSoundFromUrl("incbin::audio_select.ogg", SoundFlagLoop);
  ASSERT_NE(sound, nullptr);  // null would mean nothing was decoded
  EXPECT_EQ(std::dynamic_pointer_cast<MixerSound>(sound), nullptr);
  auto channel = PlaySoundOnChannel(sound);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(channel->Playing(), 0);
  EXPECT_EQ(LoadSoundFromUrl("incbin::no_such.ogg", SoundFlagLoop), nullptr);
  const std::vector<uint8_t> png = TinyPng();
  // A readable stream that holds a picture gives null too: the silent driver does not hide a
  // failed decode.
  EXPECT_EQ(LoadSoundFromUrl(StreamOver(png), 0), nullptr);
}

TEST_F(AudioSelect, SdlStandInDriversAreNoDevice) {
  for (const char* name : {"dummy", "disk"}) {
    setenv("SDL_AUDIODRIVER", name, 1);
    EXPECT_EQ(SdlAudioOutput::Open(), nullptr) << name;
  }
  WithoutSoundCard();
  EXPECT_EQ(SelectAudioDriver("Mixer"), 0);
  EXPECT_EQ(CurrentAudioDriver()->Name(), "Null");
}

TEST_F(AudioSelect, FirstUseSelectsTheMixerWhenAnOutputOpens) {
  EXPECT_EQ(CurrentCaptureAudioOutput(), nullptr);
  UseCaptureAudioOutput();
  EXPECT_EQ(CurrentAudioDriver()->Name(), "Mixer");
  ASSERT_NE(CurrentCaptureAudioOutput(), nullptr);
  auto sound = LoadSoundFromUrl("incbin::audio_select.ogg", SoundFlagLoop);
  auto mixerSound = std::dynamic_pointer_cast<MixerSound>(sound);
  ASSERT_NE(mixerSound, nullptr);
  EXPECT_EQ(mixerSound->_hertz, 44100);
  EXPECT_EQ(mixerSound->_loop, 1);
  // The music as the capture tool hears it: the decoded track from its first frame.
  PlaySoundOnChannel(sound);
  const std::vector<int16_t> heard = CurrentCaptureAudioOutput()->Mix(4410);
  const std::vector<uint8_t> decoded = DecodeWithVorbisfile(StereoOgg());
  // 4410 stereo frames are 8820 words or 17640 bytes, so the fixture must decode to exactly that
  // length for the comparison to cover all of it.
  ASSERT_EQ(heard.size() * 2, decoded.size());
  EXPECT_EQ(std::memcmp(heard.data(), decoded.data(), decoded.size()), 0);
}

TEST_F(AudioSelect, NamesMatchWithoutRegardToCase) {
  UseCaptureAudioOutput();
  ASSERT_EQ(SelectAudioDriver("mixer"), 1);
  // Held so that the same object can be compared below and still be looked at once another driver
  // is current.
  const std::shared_ptr<TAudioDriver> lower = CurrentAudioDriver();
  ASSERT_EQ(SelectAudioDriver("MIXER"), 1);
  EXPECT_EQ(CurrentAudioDriver(), lower);
  EXPECT_EQ(SelectAudioDriver("no such driver"), 0);
  EXPECT_EQ(CurrentAudioDriver()->Name(), "Null");
  EXPECT_FALSE(std::dynamic_pointer_cast<MixerAudioDriver>(lower)->_device->Started());  // shut down on the way
  EXPECT_EQ(SelectAudioDriver("nULL"), 1);
}

TEST_F(AudioSelect, TheDriverListReadsMixerThenNull) {
  StartAudioModule();
  EXPECT_EQ(AudioDriverNames(), (std::vector<std::string>{"Mixer", "Null"}));
}

TEST_F(AudioSelect, AnAddedDriverIsFoundFirstUntilItsRegistrationGoes) {
  UseCaptureAudioOutput();
  // Use this only while a mixer driver is current, as the result of the cast is not checked.
  const auto modeOfCurrent = [] {
    return std::dynamic_pointer_cast<MixerAudioDriver>(CurrentAudioDriver())->_device->_mode;
  };
  {
    // Mode 1 tells the added driver from the other Mixer of the same name, which has mode 0. The
    // registration ends with this block.
    AudioDriverRegistration added(MixerAudioDriver::Create("Mixer", 1));
    EXPECT_EQ(AudioDriverNames(), (std::vector<std::string>{"Mixer", "Mixer", "Null"}));
    ASSERT_EQ(SelectAudioDriver("mixer"), 1);
    EXPECT_EQ(modeOfCurrent(), 1);
  }
  EXPECT_EQ(AudioDriverNames(), (std::vector<std::string>{"Mixer", "Null"}));
  ASSERT_EQ(SelectAudioDriver("mixer"), 1);
  EXPECT_EQ(modeOfCurrent(), 0);
}

TEST_F(AudioSelect, TheExitActionShutsTheCurrentDriverDown) {
  UseCaptureAudioOutput();
  auto driver = std::dynamic_pointer_cast<MixerAudioDriver>(CurrentAudioDriver());
  ASSERT_NE(driver, nullptr);
  // Read before the shutdown, which has to raise it by exactly one.
  const int32_t generation = driver->_device->Generation();
  RunExitActions();
  EXPECT_FALSE(driver->_device->Started());
  EXPECT_EQ(driver->_device->_output, nullptr);
  EXPECT_EQ(driver->_device->Generation(), generation + 1);
}

TEST_F(AudioSelect, PlayingNoSoundGivesNoChannel) { EXPECT_EQ(PlaySoundOnChannel(nullptr), nullptr); }

}  // namespace
