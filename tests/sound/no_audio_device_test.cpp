// No audio device: whatever the reason SDL gives none (an audio driver that does not exist or
// cannot start, a stand-in that plays into nothing or into a file), no output opens, SDL's audio
// is left stopped, and the sound layer runs on the silent "Null" driver without failing.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "sound/audio.h"
#include "sound/audio_driver.h"
#include "sound/output/open_audio_output.h"
#include "sound/output/sdl/sdl_audio_output.h"

namespace {

class NoAudioDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* v = std::getenv("SDL_AUDIODRIVER")) saved_ = v;
  }
  void TearDown() override {
    ShutdownAudio();
    if (saved_)
      setenv("SDL_AUDIODRIVER", saved_->c_str(), 1);
    else
      unsetenv("SDL_AUDIODRIVER");
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(NoAudioDevice, TheMixerGivesWayToTheSilentDriver) {
  for (const char* driver : {"no_such_audio_driver", "dummy", "disk"}) {
    SCOPED_TRACE(driver);
    setenv("SDL_AUDIODRIVER", driver, 1);
    EXPECT_EQ(OpenAudioOutput(), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "a refused device leaves SDL's audio stopped";
    EXPECT_EQ(SelectAudioDriver("Mixer"), 0);
    ShutdownAudio();
    // First use without a choice: the mixer is tried, the silent driver taken.
    EXPECT_EQ(CurrentAudioDriver()->Name(), "Null");
    ShutdownAudio();
  }
}

}  // namespace
