#include "sound/audio.h"

#include <cctype>

#include "sound/mixer_driver.h"
#include "sound/output/capture/capture_audio_output.h"
#include "support/exit_actions.h"

namespace {
struct AudioModule {
  std::shared_ptr<TAudioDriver> silent;
  std::shared_ptr<TAudioDriver> mixer;
  std::shared_ptr<TAudioDriver> current;
  // Should the process end without the exit action, the device still closes before the drivers go.
  ~AudioModule() {
    if (current) current->Shutdown();
  }
};

AudioModule& Module() {
  static AudioModule module;
  return module;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
}  // namespace

void StartAudioModule() {
  AudioModule& module = Module();
  if (module.silent) return;
  module.silent = std::make_shared<TAudioDriver>();
  module.mixer = TMixerAudioDriver::Create("Mixer", 0);
  AddExitAction(ShutdownAudio);
}

void ShutdownAudio() {
  AudioModule& module = Module();
  if (module.current) module.current->Shutdown();
  module.current = nullptr;
}

int32_t SelectAudioDriver(const std::string& name) {
  StartAudioModule();
  AudioModule& module = Module();
  const std::string wanted = Lower(name);
  if (module.current) module.current->Shutdown();
  module.current = module.silent;
  std::shared_ptr<TAudioDriver> found;
  for (TAudioDriver* driver = AudioDriverList(); driver; driver = driver->_succ) {
    if (Lower(driver->Name()) == wanted) {
      found = driver->weak_from_this().lock();
      break;
    }
  }
  if (!found || !found->Startup()) return 0;
  module.current = found;
  return 1;
}

std::shared_ptr<TAudioDriver> CurrentAudioDriver() {
  StartAudioModule();
  if (!Module().current && !SelectAudioDriver("Mixer")) SelectAudioDriver("Null");
  return Module().current;
}

std::shared_ptr<TCaptureAudioOutput> CurrentCaptureAudioOutput() {
  auto mixer = std::dynamic_pointer_cast<TMixerAudioDriver>(Module().current);
  return mixer ? std::dynamic_pointer_cast<TCaptureAudioOutput>(mixer->_output) : nullptr;
}

std::shared_ptr<TSound> LoadSoundFromUrl(SoundUrl url, int32_t flags) {
  return CurrentAudioDriver()->LoadSound(std::move(url), flags);
}

std::shared_ptr<TChannel> PlaySoundOnChannel(const std::shared_ptr<TSound>& sound,
                                             const std::shared_ptr<TChannel>& channel) {
  if (!sound) return nullptr;
  return sound->Play(channel);
}
