#pragma once
// A sound of the mixer driver: the whole sample in one static output buffer, and the list of
// TBuf that play it (its own buffer and the duplicates made when every one was busy). Destroyed,
// it hands that list to the started driver, whose lonely list keeps them until they stop.
#include <cstdint>
#include <memory>

#include "sound/audio_driver.h"
#include "sound/mixer_buf.h"

class TMixerSound : public TSound {
 public:
  // Raises "CreateSoundBuffer failed (n)", "Lock SoundBuffer failed (n)" or
  // "Unlock SoundBuffer failed (n)" when the output refuses. Without a started mixer driver the
  // sound is a silent plain one. Given the only reference to a sample that owns its memory, the
  // sound's buffer takes that memory over instead of copying it, and the sample is left empty.
  static std::shared_ptr<TSound> Create(std::shared_ptr<TAudioSample> sample, int32_t flags);
  ~TMixerSound() override;

  std::shared_ptr<TChannel> Play(const std::shared_ptr<TChannel>& channel) override;
  std::shared_ptr<TChannel> Cue(const std::shared_ptr<TChannel>& channel) override;

  int32_t _seq = 0;  // the driver generation at creation
  std::shared_ptr<TOutputBuffer> _buffer;
  int32_t _hertz = 0;
  int32_t _loop = 0;
  std::shared_ptr<TBuf> _bufs;
};
