/*
 * Forwards the driver's calls to one MixerDevice, which its sounds also hold, so they can still
 * check its generation after the driver is gone.
 */
#include "sound/mixer_driver.h"

#include "sound/mixer_sound.h"

std::shared_ptr<MixerAudioDriver> MixerAudioDriver::Create(const std::string& name, int32_t mode) {
  auto driver = std::make_shared<MixerAudioDriver>();
  driver->_name = name;
  driver->_device = std::make_shared<MixerDevice>(mode);
  return driver;
}

MixerAudioDriver::~MixerAudioDriver() {
  // A sound may keep the device alive, so its destructor cannot be relied on to close the output
  // now.
  if (_device->Started()) Shutdown();
}

int32_t MixerAudioDriver::Startup() { return _device->Open() ? 1 : 0; }

void MixerAudioDriver::Shutdown() { _device->Close(); }

std::shared_ptr<TSound> MixerAudioDriver::CreateSound(std::shared_ptr<TAudioSample> sample, int32_t flags) {
  return MixerSound::Create(_device, std::move(sample), flags);
}

std::shared_ptr<TChannel> MixerAudioDriver::AllocChannel() { return MixerChannel::Create(1); }
