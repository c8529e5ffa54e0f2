#include "sound/audio_driver.h"

#include "sound/audio.h"
#include "sound/sample_loader.h"

namespace {
// A plain pointer, so that it outlives every driver whatever the order of static destruction.
TAudioDriver* driverList = nullptr;
}  // namespace

TAudioDriver* AudioDriverList() { return driverList; }

TAudioDriver::TAudioDriver() : _succ(driverList) { driverList = this; }

TAudioDriver::~TAudioDriver() {
  for (TAudioDriver** link = &driverList; *link; link = &(*link)->_succ) {
    if (*link == this) {
      *link = _succ;
      break;
    }
  }
}

std::shared_ptr<TSound> TAudioDriver::CreateSound(std::shared_ptr<TAudioSample>, int32_t) {
  return std::make_shared<TSound>();
}

std::shared_ptr<TChannel> TAudioDriver::AllocChannel() { return std::make_shared<TChannel>(); }

std::shared_ptr<TSound> TAudioDriver::LoadSound(SoundUrl url, int32_t flags) { return TSound::Load(std::move(url), flags); }

std::shared_ptr<TChannel> TSound::Play(const std::shared_ptr<TChannel>&) { return std::make_shared<TChannel>(); }

std::shared_ptr<TChannel> TSound::Cue(const std::shared_ptr<TChannel>&) { return std::make_shared<TChannel>(); }

std::shared_ptr<TSound> TSound::Load(SoundUrl url, int32_t flags) {
  std::shared_ptr<TAudioSample> sample;
  if (auto* given = std::get_if<std::shared_ptr<TAudioSample>>(&url)) {
    sample = std::move(*given);
  } else if (const auto* text = std::get_if<std::string>(&url)) {
    sample = LoadAudioSampleFromUrl(*text);
  } else {
    sample = LoadAudioSampleFromUrl(std::get<std::shared_ptr<TStream>>(url));
  }
  if (!sample) return nullptr;
  return CurrentAudioDriver()->CreateSound(std::move(sample), flags);
}
