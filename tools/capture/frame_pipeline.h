#pragma once
// Presented frames handed to worker threads, so that encoding and writing them overlaps the
// drawing of the next frames. Each frame is first encoded, by whichever worker is free (with
// several workers, several frames at once), into a buffer that belongs to its slot and keeps
// its memory from frame to frame; then delivered, one frame at a time, in the order the frames
// were added, whatever order their encoding finished in. At most `slots` frames are in hand:
// Add waits for a free slot, so a slow output holds the run back instead of piling frames up.
// The first failure of either step is thrown again by the next Add or by Finish, once no worker
// is encoding or delivering any more; no frame is delivered after it.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "runner/picture.h"

class FramePipeline {
 public:
  struct Frame {
    int64_t number = 0;
    SharedPicture picture;
  };
  using Encode = std::function<void(const Frame& frame, std::vector<uint8_t>& bytes)>;
  using Deliver = std::function<void(const Frame& frame, const std::vector<uint8_t>& bytes)>;

  // `encode` may be empty (the frame is delivered as it is). Both are called on the workers.
  FramePipeline(int workers, int slots, Encode encode, Deliver deliver);
  // Stops the workers; frames not yet delivered are dropped.
  ~FramePipeline();
  FramePipeline(const FramePipeline&) = delete;
  FramePipeline& operator=(const FramePipeline&) = delete;

  void Add(Frame frame);
  // Returns once every frame added has been delivered.
  void Finish();

  // Workers for an encoding that takes much longer than drawing a frame (PNG): one per core.
  static int WorkersForSlowEncoding();

 private:
  struct Slot {
    Frame frame;
    std::vector<uint8_t> bytes;
    bool encoded = false;
  };
  Encode encode_;
  Deliver deliver_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  int64_t added_ = 0, taken_ = 0, delivered_ = 0;  // frame counts; frame k uses slot k % slots
  int busy_ = 0;  // workers encoding or delivering
  bool delivering_ = false, stopping_ = false;
  std::exception_ptr failure_;
  std::vector<std::jthread> workers_;  // last: joined before the rest goes

  void Work();
  // Delivers what is ready in order; the failure of a delivery, if any.
  std::exception_ptr DeliverReady(std::unique_lock<std::mutex>& lock);
  bool Failed() const { return failure_ && busy_ == 0; }
  void FailWith(std::exception_ptr failure);
  Slot& SlotOf(int64_t frame) { return slots_[size_t(frame % int64_t(slots_.size()))]; }
};
