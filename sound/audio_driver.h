#pragma once
// Audio drivers, sounds and channels. The base classes are the silent "Null" driver: its sounds
// and channels accept every call and do nothing. Drivers are owned through std::shared_ptr; the
// list of them that selection searches is the sound layer's (sound/audio.h).
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "assets/stream.h"
#include "sound/audio_sample.h"

// Sound flags.
inline constexpr int32_t SoundFlagLoop = 1;      // repeats from its start when it reaches its end
inline constexpr int32_t SoundFlagHardware = 2;  // the output may place the buffer in hardware

// What a sound is loaded from: a URL, an open stream, or an already decoded sample.
using SoundUrl = std::variant<std::string, std::shared_ptr<TStream>, std::shared_ptr<TAudioSample>>;

class TChannel {
 public:
  virtual ~TChannel() = default;
  virtual int32_t Stop() { return 0; }
  virtual int32_t SetPaused(int32_t paused) { (void)paused; return 0; }
  virtual int32_t SetVolume(float volume) { (void)volume; return 0; }
  virtual int32_t SetPan(float pan) { (void)pan; return 0; }
  virtual int32_t SetDepth(float depth) { (void)depth; return 0; }
  virtual int32_t SetRate(float rate) { (void)rate; return 0; }
  virtual int32_t Playing() { return 0; }
};

class TAudioDriver;

class TSound : public std::enable_shared_from_this<TSound> {
 public:
  virtual ~TSound() = default;
  // Cues the sound on `channel` (or on a new channel) and starts it.
  virtual std::shared_ptr<TChannel> Play(const std::shared_ptr<TChannel>& channel);
  // Readies the sound on `channel` (or on a new channel), paused at its start.
  virtual std::shared_ptr<TChannel> Cue(const std::shared_ptr<TChannel>& channel);
  // The sample (decoded from the URL unless given) made into a sound of `driver`; null when there
  // is no sample. A sample decoded here, or given as the only reference to it, hands its memory
  // to the sound instead of being copied.
  static std::shared_ptr<TSound> Load(TAudioDriver& driver, SoundUrl url, int32_t flags);
};

class TAudioDriver : public std::enable_shared_from_this<TAudioDriver> {
 public:
  TAudioDriver() = default;
  virtual ~TAudioDriver() = default;
  TAudioDriver(const TAudioDriver&) = delete;
  TAudioDriver& operator=(const TAudioDriver&) = delete;

  virtual std::string Name() { return "Null"; }
  virtual int32_t Startup() { return 1; }
  virtual void Shutdown() {}
  // A driver may take over the memory of a sample it holds the only reference to.
  virtual std::shared_ptr<TSound> CreateSound(std::shared_ptr<TAudioSample> sample, int32_t flags);
  virtual std::shared_ptr<TChannel> AllocChannel();
  // TSound::Load with this driver.
  virtual std::shared_ptr<TSound> LoadSound(SoundUrl url, int32_t flags);
};
