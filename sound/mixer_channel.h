#pragma once
// A channel of the mixer driver. Its settings are kept shaped (volume^0.1, pan likewise) and
// applied to each buffer it cues. Every operation does nothing (returning 0) unless the channel
// still holds its buffer: `_buf` set and `_seq` equal to `_buf->_seq`.
#include <cstdint>
#include <memory>

#include "sound/audio_driver.h"
#include "sound/mixer_buf.h"

class TMixerSound;

class TMixerChannel : public TChannel {
 public:
  static std::shared_ptr<TMixerChannel> Create(int32_t isStatic);
  // A channel dropped while cued or paused stops its buffer; a playing one plays on.
  ~TMixerChannel() override;

  // Takes a free buffer of `sound` (or a new duplicate), paused at its start, with this channel's
  // settings; 0 when no buffer could be had.
  int32_t Cue(const std::shared_ptr<TMixerSound>& sound);

  int32_t Stop() override;
  int32_t SetPaused(int32_t paused) override;
  int32_t SetVolume(float volume) override;
  int32_t SetPan(float pan) override;
  int32_t SetDepth(float depth) override;
  int32_t SetRate(float rate) override;
  int32_t Playing() override;

  float _volume = 1.0f;
  float _pan = 0.0f;
  float _rate = 1.0f;
  int32_t _static = 0;  // 1 when made by AllocChannel
  std::shared_ptr<TMixerSound> _sound;
  std::shared_ptr<TBuf> _buf;
  int32_t _seq = 0;
  int32_t _hertz = 0;
  int32_t _playFlags = 0;  // 1 plays looping

 private:
  bool Valid() const { return _buf && _seq == _buf->_seq; }
  int32_t BufferVolume() const;
  int32_t BufferPan() const;
  int32_t BufferFrequency() const;
};
