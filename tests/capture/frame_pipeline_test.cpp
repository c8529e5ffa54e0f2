// Frames encoded on worker threads and delivered in order: the order, the bound on frames in
// hand, failures, and stopping midway.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tools/capture/frame_pipeline.h"

namespace {
using Frame = FramePipeline::Frame;

// A picture whose one byte names its frame, so a delivery shows which picture it carried.
Frame FrameNumbered(int64_t number) {
  return {number, SharedPicture{1, 1, std::make_shared<const std::vector<uint8_t>>(
                                          std::vector<uint8_t>{uint8_t(number), 0, 0, 255})}};
}

// Encodings held until released, so a test decides the order in which they finish.
class Gates {
 public:
  void WaitFor(int64_t frame) {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [&] { return open_.count(frame) > 0; });
  }
  void Open(int64_t frame) {
    {
      const std::lock_guard lock(mutex_);
      open_.insert(frame);
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  std::set<int64_t> open_;
};
}  // namespace

TEST(FramePipeline, FramesAreDeliveredInOrderWhateverOrderTheirEncodingFinishes) {
  // Each even frame's encoding waits until the odd frame after it is encoded, so with two
  // workers the odd frames always finish first.
  for (const int workers : {1, 2, 3}) {
    SCOPED_TRACE(workers);
    Gates gates;
    std::vector<int64_t> delivered;  // only the delivering worker touches it, one at a time
    std::vector<uint8_t> carried;
    {
      FramePipeline pipeline(
          workers, 4,
          [&](const Frame& f, std::vector<uint8_t>& bytes) {
            if (workers > 1 && f.number % 2 == 0) gates.WaitFor(f.number + 1);
            bytes.assign(size_t(f.number % 5 + 1), uint8_t(f.number));  // sizes differ from frame to frame
            if (f.number % 2 == 1 || workers == 1) gates.Open(f.number);
          },
          [&](const Frame& f, const std::vector<uint8_t>& bytes) {
            delivered.push_back(f.number);
            EXPECT_EQ(bytes, std::vector<uint8_t>(size_t(f.number % 5 + 1), uint8_t(f.number)));
            carried.push_back((*f.picture.rgba)[0]);
          });
      for (int64_t f = 0; f < 40; ++f) pipeline.Add(FrameNumbered(f));
      pipeline.Finish();
    }
    std::vector<int64_t> expected(40);
    for (int64_t f = 0; f < 40; ++f) expected[size_t(f)] = f;
    EXPECT_EQ(delivered, expected);
    EXPECT_EQ(std::vector<int64_t>(carried.begin(), carried.end()), expected);
  }
}

TEST(FramePipeline, AddWaitsWhileEverySlotHoldsAFrame) {
  constexpr int kSlots = 3;
  std::atomic<int64_t> delivered{0};
  FramePipeline pipeline(2, kSlots, nullptr, [&](const Frame&, const std::vector<uint8_t>&) { ++delivered; });
  for (int64_t f = 0; f < 200; ++f) {
    pipeline.Add(FrameNumbered(f));
    // Frame f is in hand: at most kSlots - 1 frames before it may still be.
    ASSERT_GE(delivered.load(), f + 1 - kSlots) << "frame " << f;
  }
  pipeline.Finish();
  EXPECT_EQ(delivered.load(), 200);
}

TEST(FramePipeline, TheFirstFailureIsThrownAndNothingIsDeliveredAfterIt) {
  struct Case {
    const char* name;
    bool failEncoding;
  };
  for (const Case c : {Case{"encoding", true}, Case{"delivery", false}}) {
    SCOPED_TRACE(c.name);
    std::vector<int64_t> delivered;
    FramePipeline pipeline(
        2, 4,
        [&](const Frame& f, std::vector<uint8_t>&) {
          if (c.failEncoding && f.number == 5) throw std::runtime_error("frame 5 failed");
        },
        [&](const Frame& f, const std::vector<uint8_t>&) {
          if (!c.failEncoding && f.number == 5) throw std::runtime_error("frame 5 failed");
          delivered.push_back(f.number);
        });
    std::string thrown;
    try {
      for (int64_t f = 0; f < 100; ++f) pipeline.Add(FrameNumbered(f));
      pipeline.Finish();
    } catch (const std::runtime_error& e) {
      thrown = e.what();
    }
    EXPECT_EQ(thrown, "frame 5 failed");
    if (c.failEncoding) {
      // Frames before it still being encoded when it failed are dropped too: an unbroken beginning.
      ASSERT_LE(delivered.size(), 5u);
      for (size_t i = 0; i < delivered.size(); ++i) EXPECT_EQ(delivered[i], int64_t(i));
    } else {
      EXPECT_EQ(delivered, (std::vector<int64_t>{0, 1, 2, 3, 4}));
    }
    // Asked again, it still fails.
    EXPECT_THROW(pipeline.Finish(), std::runtime_error);
  }
}

TEST(FramePipeline, StoppedMidwayItDeliversAnUnbrokenBeginningAndLetsGoOfEveryPicture) {
  Gates gates;
  std::vector<int64_t> delivered;
  std::weak_ptr<const std::vector<uint8_t>> lastPicture;
  {
    std::jthread release;  // outlives the pipeline, whose destruction it lets finish
    FramePipeline pipeline(
        2, 8,
        [&](const Frame& f, std::vector<uint8_t>&) {
          if (f.number == 3) gates.WaitFor(3);  // held until the pipeline is being destroyed
        },
        [&](const Frame& f, const std::vector<uint8_t>&) { delivered.push_back(f.number); });
    for (int64_t f = 0; f < 6; ++f) {
      Frame frame = FrameNumbered(f);
      lastPicture = frame.picture.rgba;
      pipeline.Add(std::move(frame));
    }
    release = std::jthread([&] { gates.Open(3); });
  }
  // Whatever went out before the stop is an unbroken beginning; every picture is let go.
  ASSERT_LE(delivered.size(), 6u);
  for (size_t i = 0; i < delivered.size(); ++i) EXPECT_EQ(delivered[i], int64_t(i));
  EXPECT_TRUE(lastPicture.expired());
}
