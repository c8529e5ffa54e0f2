#pragma once
// A software mixer behind an output device: static buffers are mixed, saturating, into 44 100 Hz
// stereo 16-bit frames. Back ends supply the device and the lock that guards the mixer's state
// against the thread that pulls mixed frames.
#include <cstdint>
#include <memory>
#include <vector>

#include "sound/output/mix_bus.h"
#include "sound/output/output_buffer.h"
#include "sound/output/output_format.h"
#include "support/big_buffer.h"

class AudioOutput : public MixBus, public std::enable_shared_from_this<AudioOutput> {
 public:
  ~AudioOutput() override = default;

  // A buffer of `bytes` bytes with OutputBufferFlags, silent until filled, stopped, at full volume,
  // centred, at the format's rate. Sets `buffer`, or leaves it null and returns the error code.
  int32_t CreateStaticBuffer(const PcmFormat& format, int32_t bytes, int32_t flags,
                             std::shared_ptr<OutputBuffer>& buffer);
  // The same over `bytes` bytes of audio already in `memory`, which the buffer takes over: no
  // copy is made. On an error the memory is freed.
  int32_t AdoptStaticBuffer(const PcmFormat& format, BigBuffer memory, int32_t bytes,
                            int32_t flags, std::shared_ptr<OutputBuffer>& buffer);
  // Closes the device. Every buffer falls silent; no new buffer can be made.
  void Release();

 protected:
  // Back ends call this with the lock held (or from the device's callback, which holds it).
  void MixLocked(int16_t* out, int32_t frames);
  // Stops the device for good; after it Lock and Unlock must be harmless. A back end's destructor
  // calls Release() so that this runs while the back end still exists.
  virtual void CloseDevice() = 0;

 private:
  std::vector<float> _mix;
};
