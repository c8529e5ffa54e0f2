#pragma once
// What a mixer driver shares with its sounds and channels: the open output, the lonely list of
// buffers whose sound is gone (kept until they stop), and the generation. Every Close starts a
// new generation: sounds of an older one hand nothing back, their buffers went with the output.
#include <cstdint>
#include <memory>

#include "sound/mixer_buf.h"
#include "sound/output/audio_output.h"

class MixerDevice {
 public:
  explicit MixerDevice(int32_t mode) : _mode(mode) {}
  ~MixerDevice();
  MixerDevice(const MixerDevice&) = delete;
  MixerDevice& operator=(const MixerDevice&) = delete;

  // Opens the output (see sound/output/open_audio_output.h), closing it first when open; false when
  // no device opens.
  bool Open();
  // Releases the output and the lonely list; plus 1 to the generation.
  void Close();
  // True between an Open that succeeded and the next Close.
  bool Started() const { return _output != nullptr; }
  // Starts at 0; plus 1 at every Close.
  int32_t Generation() const { return _generation; }

  // Puts `bufs` (a whole list) ahead of the lonely list.
  void AddLonely(std::shared_ptr<TBuf> bufs);
  // Releases every lonely buffer that neither plays nor is paused.
  void FlushLonely();

  int32_t _mode = 0;  // 1 forces software buffers
  std::shared_ptr<AudioOutput> _output;  // null until opened
  std::shared_ptr<TBuf> _lonely;

 private:
  int32_t _generation = 0;
};
