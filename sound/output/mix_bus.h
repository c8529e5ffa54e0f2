#pragma once
// What the buffers of an output share with it: the lock that guards the mixer's state against the
// thread that pulls mixed frames, the list of live buffers, and whether the output is released.
// The output (audio_output.h) is one; its buffers (output_buffer.h) hold it as their bus.
#include <cstdint>
#include <vector>

class OutputBuffer;

class MixBus {
 public:
  static constexpr int32_t kHertz = 44100;  // frames per second of the mix

  virtual ~MixBus() = default;
  bool Released() const { return _released; }

 protected:
  virtual void Lock() = 0;
  virtual void Unlock() = 0;

  // Holds the mixer lock for a scope.
  class Guard {
   public:
    explicit Guard(MixBus& bus) : _bus(bus) { _bus.Lock(); }
    ~Guard() { _bus.Unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    MixBus& _bus;
  };

  std::vector<OutputBuffer*> _buffers;  // every live buffer, in the order made
  bool _released = false;

 private:
  friend class OutputBuffer;  // joins and leaves _buffers under the lock
};
