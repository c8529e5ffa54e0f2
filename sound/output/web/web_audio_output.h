#pragma once
// The browser page's audio device: an AudioWorklet that plays frames the page's thread mixed ahead.
// The worklet runs on the browser's audio thread and only reads its own queue of mixed frames;
// when the queue runs low it asks the page for more, and the page mixes them between frames. The
// two never wait on each other, so nothing the page does can cut the sound, only a page that
// stays busy for longer than the queue lasts (kQueueFrames, 743 ms).
//
// The page's audio context is kept as Module.introAudio ({id, context, ready}), where the page's status
// and the gesture that starts the intro find it (platform/web/page_status.h).
#include <memory>
#include <vector>

#include "sound/output/audio_output.h"

class WebAudioOutput : public AudioOutput {
 public:
  // Frames the worklet keeps queued and asked for; it asks again once kAskFrames are missing.
  static constexpr int kQueueFrames = 32768;
  static constexpr int kAskFrames = 4096;

  // Null where the page cannot have a worklet (a page not served from a secure origin, or a
  // browser without AudioWorklet): the caller then tries another device.
  static std::shared_ptr<WebAudioOutput> Open();

  explicit WebAudioOutput(int id) : _id(id) {}
  ~WebAudioOutput() override;

  // Mixes `frames` frames (the worklet never asks for more than kQueueFrames) and returns them
  // as two planes of floats, left then right, each `frames` long. Called by the page's
  // JavaScript when the worklet asks.
  const float* MixPlanes(int frames);

 protected:
  // The page has one thread, and the worklet's requests run on it between frames: the mixer's
  // state never has a second user at the same time.
  void Lock() override {}
  void Unlock() override {}
  void CloseDevice() override;

 private:
  int _id;
  std::vector<int16_t> _pcm;
  std::vector<float> _planes;
};
