#pragma once
// The real audio device through SDL2: 44 100 Hz, stereo, signed 16-bit, mixed in SDL's callback
// under SDL's audio lock. The frame loop never takes that lock (the sound is started once and
// left alone), so the callback never waits on it.
#include <memory>

#include "sound/output/audio_output.h"

class SdlAudioOutput : public AudioOutput {
 public:
  // Null when no real device opens. SDL's "dummy" and "disk" drivers count as no device unless
  // `acceptStandIns` (for tests of this back end on machines without sound).
  static std::shared_ptr<SdlAudioOutput> Open(bool acceptStandIns = false);

  // Frames SDL asks the callback for at a time, and about what the device buffers (743 ms on
  // the desktop). A browser's audio processor takes at most 16384 frames a call.
#ifdef __EMSCRIPTEN__
  static constexpr int kPeriodFrames = 16384;
#else
  static constexpr int kPeriodFrames = 32768;
#endif

  explicit SdlAudioOutput(uint32_t device) : _device(device) {}
  ~SdlAudioOutput() override;

 protected:
  void Lock() override;
  void Unlock() override;
  void CloseDevice() override;

 private:
  static void Callback(void* self, uint8_t* stream, int bytes);
  uint32_t _device = 0;
#ifdef __EMSCRIPTEN__
  // Periods answered with silence before the mixer's first (sdl_audio_output.cpp says why).
  int _silentPeriods = 1;
#endif
};
