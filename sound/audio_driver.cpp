/*
 * Supplies the silent driver's bare sounds and channels, and the loading path that drivers
 * inherit. Loading reduces a URL, a stream or a given sample to one sample, then passes it to the
 * driver's virtual CreateSound, which decides what kind of sound results.
 */
#include "sound/audio_driver.h"

#include "sound/sample_loader.h"

std::shared_ptr<TSound> TAudioDriver::CreateSound(std::shared_ptr<TAudioSample>, int32_t) {
  return std::make_shared<TSound>();
}

std::shared_ptr<TChannel> TAudioDriver::AllocChannel() { return std::make_shared<TChannel>(); }

std::shared_ptr<TSound> TAudioDriver::LoadSound(SoundUrl url, int32_t flags) {
  return TSound::Load(*this, std::move(url), flags);
}

std::shared_ptr<TChannel> TSound::Play(const std::shared_ptr<TChannel>&) { return std::make_shared<TChannel>(); }

std::shared_ptr<TChannel> TSound::Cue(const std::shared_ptr<TChannel>&) { return std::make_shared<TChannel>(); }

std::shared_ptr<TSound> TSound::Load(TAudioDriver& driver, SoundUrl url, int32_t flags) {
  std::shared_ptr<TAudioSample> sample;
  if (auto* given = std::get_if<std::shared_ptr<TAudioSample>>(&url)) {
    // Moved rather than copied, so a caller's only reference is still the only one when
    // CreateSound receives it.
    sample = std::move(*given);
  } else if (const auto* text = std::get_if<std::string>(&url)) {
    sample = LoadAudioSampleFromUrl(*text);
  } else {
    sample = LoadAudioSampleFromUrl(std::get<std::shared_ptr<TStream>>(url));
  }
  if (!sample) return nullptr;
  return driver.CreateSound(std::move(sample), flags);
}
