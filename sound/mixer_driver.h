#pragma once
// The driver over the software mixer output (sound/output/): each sound one static buffer, each
// channel a buffer of its own (duplicated when all are busy); see sound/mixer_sound.h. Its
// device (sound/mixer_device.h) is what the sounds and channels share with it.
#include <cstdint>
#include <memory>
#include <string>

#include "sound/audio_driver.h"
#include "sound/mixer_device.h"

class MixerAudioDriver : public TAudioDriver {
 public:
  // `mode` 1 forces software buffers.
  static std::shared_ptr<MixerAudioDriver> Create(const std::string& name, int32_t mode);
  ~MixerAudioDriver() override;  // shuts down when started

  std::string Name() override { return _name; }
  // Opens the device's output; 0 when no device opens.
  int32_t Startup() override;
  // Closes the device: a new generation begins.
  void Shutdown() override;
  // A silent plain sound while the driver is not started.
  std::shared_ptr<TSound> CreateSound(std::shared_ptr<TAudioSample> sample, int32_t flags) override;
  std::shared_ptr<TChannel> AllocChannel() override;

  std::string _name;
  std::shared_ptr<MixerDevice> _device;  // outlives the driver while its sounds hold it
};
