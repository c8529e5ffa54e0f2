#include "sound/mixer_sound.h"

#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "sound/mixer_channel.h"
#include "sound/mixer_driver.h"

namespace {
void RaiseIfFailed(int32_t error, const char* operation) {
  if (error != 0) {
    throw std::runtime_error(std::string(operation) + " failed (" + std::to_string(error & 0xFFFF) + ")");
  }
}
}  // namespace

std::shared_ptr<TSound> TMixerSound::Create(const std::shared_ptr<TAudioSample>& given, int32_t flags) {
  if (!given) return nullptr;
  TMixerAudioDriver* driver = TMixerAudioDriver::Started();
  if (!driver || !driver->_output) return std::make_shared<TSound>();
  driver->FlushLonely();

  // The output plays little-endian words only.
  std::shared_ptr<TAudioSample> sample = given;
  if (sample->format == Mono16BE) sample = sample->Convert(Mono16LE);
  if (sample->format == Stereo16BE) sample = sample->Convert(Stereo16LE);

  const int32_t frameBytes = FrameBytesOf(sample->format);
  const int32_t channels = ChannelsOf(sample->format);
  TPcmFormat format;
  format.channels = channels;
  format.bitsPerSample = channels > 0 ? frameBytes / channels * 8 : 0;
  format.hertz = sample->hertz;
  int32_t bufferFlags = OutputStatic | OutputCtrlFrequency | OutputCtrlPan | OutputCtrlVolume;
  if (driver->_mode == 1 || !(flags & SoundFlagHardware)) bufferFlags |= OutputSoftware;
  const int64_t bytes = int64_t{sample->length} * frameBytes;

  std::shared_ptr<TOutputBuffer> buffer;
  RaiseIfFailed(bytes > std::numeric_limits<int32_t>::max() ? OutputInvalidParam
                                  : driver->_output->CreateStaticBuffer(format, static_cast<int32_t>(bytes),
                                                                        bufferFlags, buffer),
                "CreateSoundBuffer");
  uint8_t* data = nullptr;
  int32_t size = 0;
  RaiseIfFailed(buffer->Lock(&data, &size), "Lock SoundBuffer");
  if (size > 0) std::memcpy(data, sample->samples, static_cast<size_t>(size));
  RaiseIfFailed(buffer->Unlock(), "Unlock SoundBuffer");

  auto sound = std::make_shared<TMixerSound>();
  sound->_seq = TMixerAudioDriver::Generation();
  sound->_buffer = buffer;
  sound->_hertz = sample->hertz;
  sound->_loop = (flags & SoundFlagLoop) ? 1 : 0;
  sound->_bufs = std::make_shared<TBuf>(std::move(buffer));
  return sound;
}

TMixerSound::~TMixerSound() {
  TMixerAudioDriver* driver = TMixerAudioDriver::Started();
  if (driver && _seq == TMixerAudioDriver::Generation()) driver->AddLonely(std::move(_bufs));
}

std::shared_ptr<TChannel> TMixerSound::Cue(const std::shared_ptr<TChannel>& channel) {
  std::shared_ptr<TMixerChannel> mine = std::dynamic_pointer_cast<TMixerChannel>(channel);
  if (!mine) mine = TMixerChannel::Create(0);
  mine->Cue(std::static_pointer_cast<TMixerSound>(shared_from_this()));
  return mine;
}

std::shared_ptr<TChannel> TMixerSound::Play(const std::shared_ptr<TChannel>& channel) {
  std::shared_ptr<TChannel> cued = Cue(channel);
  cued->SetPaused(0);
  return cued;
}
