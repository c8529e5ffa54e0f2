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

std::shared_ptr<TSound> TMixerSound::Create(std::shared_ptr<TAudioSample> sample, int32_t flags) {
  if (!sample) return nullptr;
  TMixerAudioDriver* driver = TMixerAudioDriver::Started();
  if (!driver || !driver->_output) return std::make_shared<TSound>();
  driver->FlushLonely();

  // The output plays little-endian words only.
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
  if (bytes > std::numeric_limits<int32_t>::max()) RaiseIfFailed(OutputInvalidParam, "CreateSoundBuffer");
  const auto size = static_cast<int32_t>(bytes);
  // Nobody else can see the sample: its memory becomes the buffer's, so that the track never
  // exists twice (the decoded music is 17 MB).
  if (sample.use_count() == 1 && sample->capacity >= size) {
    RaiseIfFailed(driver->_output->AdoptStaticBuffer(format, sample->TakeMemory(), size, bufferFlags, buffer),
                  "CreateSoundBuffer");
  } else {
    RaiseIfFailed(driver->_output->CreateStaticBuffer(format, size, bufferFlags, buffer), "CreateSoundBuffer");
    uint8_t* data = nullptr;
    int32_t locked = 0;
    RaiseIfFailed(buffer->Lock(&data, &locked), "Lock SoundBuffer");
    if (locked > 0) std::memcpy(data, sample->samples, static_cast<size_t>(locked));
    RaiseIfFailed(buffer->Unlock(), "Unlock SoundBuffer");
  }

  auto sound = std::make_shared<TMixerSound>();
  sound->_seq = TMixerAudioDriver::Generation();
  sound->_buffer = buffer;
  sound->_hertz = format.hertz;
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
