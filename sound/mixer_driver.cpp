#include "sound/mixer_driver.h"

#include "sound/mixer_sound.h"

std::shared_ptr<TMixerAudioDriver> TMixerAudioDriver::Create(const std::string& name, int32_t mode) {
  auto driver = std::make_shared<TMixerAudioDriver>();
  driver->_name = name;
  driver->_device = std::make_shared<TMixerDevice>(mode);
  return driver;
}

TMixerAudioDriver::~TMixerAudioDriver() {
  if (_device->Started()) Shutdown();
}

int32_t TMixerAudioDriver::Startup() { return _device->Open(); }

void TMixerAudioDriver::Shutdown() { _device->Close(); }

std::shared_ptr<TSound> TMixerAudioDriver::CreateSound(std::shared_ptr<TAudioSample> sample, int32_t flags) {
  return TMixerSound::Create(_device, std::move(sample), flags);
}

std::shared_ptr<TChannel> TMixerAudioDriver::AllocChannel() { return TMixerChannel::Create(1); }
