#pragma once
// The driver over the software mixer output (sound/output/): each sound one static buffer, each
// channel a buffer of its own (duplicated when all are busy). Buffers of destroyed sounds wait
// on the lonely list until they stop. Every Shutdown starts a new driver generation: sounds of
// an older one hand nothing back, their buffers went with the device.
#include <cstdint>
#include <memory>
#include <string>

#include "sound/audio_driver.h"
#include "sound/mixer_buf.h"
#include "sound/output/audio_output.h"

class TMixerAudioDriver : public TAudioDriver {
 public:
  // `mode` 1 forces software buffers.
  static std::shared_ptr<TMixerAudioDriver> Create(const std::string& name, int32_t mode);
  ~TMixerAudioDriver() override;

  std::string Name() override { return _name; }
  // Opens the output (see sound/output/open_audio_output.h); 0 when no device opens.
  int32_t Startup() override;
  void Shutdown() override;
  std::shared_ptr<TSound> CreateSound(std::shared_ptr<TAudioSample> sample, int32_t flags) override;
  std::shared_ptr<TChannel> AllocChannel() override;

  // Puts `bufs` (a whole list) ahead of the lonely list.
  void AddLonely(std::shared_ptr<TBuf> bufs);
  // Releases every lonely buffer that neither plays nor is paused.
  void FlushLonely();

  // The driver that started last and is not shut down; null when none.
  static TMixerAudioDriver* Started();
  // Starts at 0; plus 1 at every Shutdown.
  static int32_t Generation();

  std::string _name;
  int32_t _mode = 0;
  std::shared_ptr<TAudioOutput> _output;  // null until started
  std::shared_ptr<TBuf> _lonely;
};
