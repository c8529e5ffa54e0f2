#pragma once
// The sound layer's front end: free operations on the current audio driver.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/audio_driver.h"

class CaptureAudioOutput;

// Starts the sound layer once: creates the drivers of the system, in order of preference "Mixer"
// then the silent "Null", and the process-exit action that shuts the current driver down.
void StartAudioModule();

// Puts a driver of the caller's at the head of the driver list for as long as this object lives,
// ahead of the drivers of the system, so that SelectAudioDriver finds it by its name.
class AudioDriverRegistration {
 public:
  explicit AudioDriverRegistration(std::shared_ptr<TAudioDriver> driver);
  ~AudioDriverRegistration();
  AudioDriverRegistration(const AudioDriverRegistration&) = delete;
  AudioDriverRegistration& operator=(const AudioDriverRegistration&) = delete;

 private:
  std::shared_ptr<TAudioDriver> _driver;
};

// The names of the driver list in the order SelectAudioDriver searches it.
std::vector<std::string> AudioDriverNames();

// The current driver; on first use the first driver of the system that starts: "Mixer", or
// "Null" when no output device opens.
std::shared_ptr<TAudioDriver> CurrentAudioDriver();
// Shuts the current driver down, then starts the driver of that name (any case): 1 when it
// started; otherwise 0 and the silent driver is current.
int32_t SelectAudioDriver(const std::string& name);
// What the process-exit action does: shut the current driver down and forget it.
void ShutdownAudio();

// The in-memory output the current driver mixes into, after UseCaptureAudioOutput()
// (sound/output/open_audio_output.h); null while the current driver plays elsewhere or nowhere.
std::shared_ptr<CaptureAudioOutput> CurrentCaptureAudioOutput();

// Null when the URL yields no sample. A sample handed over as its only reference gives the sound
// its memory (TSound::Load).
std::shared_ptr<TSound> LoadSoundFromUrl(SoundUrl url, int32_t flags);
// Plays `sound` on `channel`, or on a new channel when it is null. Null for a null sound.
std::shared_ptr<TChannel> PlaySoundOnChannel(const std::shared_ptr<TSound>& sound,
                                             const std::shared_ptr<TChannel>& channel = nullptr);
