#pragma once
// A software mixer behind an output device: static buffers are mixed, saturating, into 44 100 Hz
// stereo 16-bit frames. Back ends supply the device and the lock that guards the mixer's state
// against the thread that pulls mixed frames.
#include <cstdint>
#include <memory>
#include <vector>

#include "sound/output/output_buffer.h"
#include "support/big_buffer.h"

class TAudioOutput : public std::enable_shared_from_this<TAudioOutput> {
 public:
  static constexpr int32_t kHertz = 44100;

  virtual ~TAudioOutput() = default;

  // A buffer of `bytes` bytes with OutputBufferFlags, silent until filled, stopped, at full volume,
  // centred, at the format's rate. Sets `buffer`, or leaves it null and returns the error code.
  int32_t CreateStaticBuffer(const TPcmFormat& format, int32_t bytes, int32_t flags,
                             std::shared_ptr<TOutputBuffer>& buffer);
  // The same over `bytes` bytes of audio already in `memory`, which the buffer takes over: no
  // copy is made. On an error the memory is freed.
  int32_t AdoptStaticBuffer(const TPcmFormat& format, BigBuffer memory, int32_t bytes,
                            int32_t flags, std::shared_ptr<TOutputBuffer>& buffer);
  // Closes the device. Every buffer falls silent; no new buffer can be made.
  void Release();
  bool Released() const { return _released; }

 protected:
  // Back ends call this with the lock held (or from the device's callback, which holds it).
  void MixLocked(int16_t* out, int32_t frames);
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // Stops the device for good; after it Lock and Unlock must be harmless. A back end's destructor
  // calls Release() so that this runs while the back end still exists.
  virtual void CloseDevice() = 0;

  // Holds the mixer lock for a scope.
  class Guard {
   public:
    explicit Guard(TAudioOutput& output) : _output(output) { _output.Lock(); }
    ~Guard() { _output.Unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    TAudioOutput& _output;
  };

 private:
  friend class TOutputBuffer;
  std::vector<TOutputBuffer*> _buffers;  // every live buffer, in the order made
  std::vector<float> _mix;
  bool _released = false;
};
