#include "sound/mixer_driver.h"

#include "sound/mixer_channel.h"
#include "sound/mixer_sound.h"
#include "sound/output/open_audio_output.h"

namespace {
// Plain values: they stay readable while static objects are being destroyed.
TMixerAudioDriver* startedDriver = nullptr;
int32_t driverGeneration = 0;
}  // namespace

TMixerAudioDriver* TMixerAudioDriver::Started() { return startedDriver; }
int32_t TMixerAudioDriver::Generation() { return driverGeneration; }

std::shared_ptr<TMixerAudioDriver> TMixerAudioDriver::Create(const std::string& name, int32_t mode) {
  auto driver = std::make_shared<TMixerAudioDriver>();
  driver->_name = name;
  driver->_mode = mode;
  return driver;
}

TMixerAudioDriver::~TMixerAudioDriver() {
  if (startedDriver == this || _output) Shutdown();
}

int32_t TMixerAudioDriver::Startup() {
  if (_output) Shutdown();
  std::shared_ptr<TAudioOutput> output = OpenAudioOutput();
  if (!output) return 0;
  _output = std::move(output);
  startedDriver = this;
  return 1;
}

void TMixerAudioDriver::Shutdown() {
  ++driverGeneration;
  if (startedDriver == this) startedDriver = nullptr;
  _lonely = nullptr;
  if (_output) _output->Release();
  _output = nullptr;
}

std::shared_ptr<TSound> TMixerAudioDriver::CreateSound(std::shared_ptr<TAudioSample> sample, int32_t flags) {
  return TMixerSound::Create(std::move(sample), flags);
}

std::shared_ptr<TChannel> TMixerAudioDriver::AllocChannel() { return TMixerChannel::Create(1); }

void TMixerAudioDriver::AddLonely(std::shared_ptr<TBuf> bufs) {
  if (!bufs) return;
  TBuf* last = bufs.get();
  while (last->_succ) last = last->_succ.get();
  last->_succ = std::move(_lonely);
  _lonely = std::move(bufs);
}

void TMixerAudioDriver::FlushLonely() {
  std::shared_ptr<TBuf>* link = &_lonely;
  while (*link) {
    TBuf& buf = **link;
    if (buf.Active()) {
      link = &buf._succ;
    } else {
      buf.Release();
      *link = std::move(buf._succ);
    }
  }
}
