/*
 * Keeps the process-wide list of audio drivers and the one in use, and sends loading through that
 * driver. The list is built on first need, and asking for the current driver picks one if none is
 * set. Selection shuts the old driver down, makes the silent one current, and replaces it only
 * after the new one has started, so a failed start still leaves a usable driver.
 */
#include "sound/audio.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "sound/mixer_driver.h"
#include "sound/output/capture/capture_audio_output.h"
#include "support/exit_actions.h"

namespace {
struct AudioModule {
  std::shared_ptr<TAudioDriver> silent;
  // The drivers of the system, in order of preference.
  std::vector<std::shared_ptr<TAudioDriver>> drivers;
  // Not owned: each AudioDriverRegistration holds its driver and takes the pointer out again in
  // its destructor.
  std::vector<TAudioDriver*> added;  // by callers, oldest first
  std::shared_ptr<TAudioDriver> current;
  // Should the process end without the exit action, the device still closes before the drivers go.
  ~AudioModule() {
    if (current) current->Shutdown();
  }

  // Newest first: the callers' drivers, then those of the system.
  std::vector<TAudioDriver*> List() const {
    std::vector<TAudioDriver*> list(added.rbegin(), added.rend());
    for (const auto& driver : drivers) list.push_back(driver.get());
    return list;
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
  // A set silent driver marks the module as started, so the exit action is added once.
  if (module.silent) return;
  module.silent = std::make_shared<TAudioDriver>();
  module.drivers = {MixerAudioDriver::Create("Mixer", 0), module.silent};
  AddExitAction(ShutdownAudio);
}

AudioDriverRegistration::AudioDriverRegistration(std::shared_ptr<TAudioDriver> driver)
    : _driver(std::move(driver)) {
  Module().added.push_back(_driver.get());
}

AudioDriverRegistration::~AudioDriverRegistration() {
  std::vector<TAudioDriver*>& added = Module().added;
  // Searches from the newest end, so a driver registered twice loses its newer entry first. A
  // reverse iterator's base() lies one element past it, hence the std::next before erasing.
  const auto last = std::find(added.rbegin(), added.rend(), _driver.get());
  if (last != added.rend()) added.erase(std::next(last).base());
}

std::vector<std::string> AudioDriverNames() {
  StartAudioModule();
  std::vector<std::string> names;
  for (TAudioDriver* driver : Module().List()) names.push_back(driver->Name());
  return names;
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
  // Shutting down comes before the search, so selecting the driver already in use restarts it.
  if (module.current) module.current->Shutdown();
  module.current = module.silent;
  std::shared_ptr<TAudioDriver> found;
  for (TAudioDriver* driver : module.List()) {
    if (Lower(driver->Name()) == wanted) {
      // Takes shared ownership from the listed raw pointer, so a current driver outlives its
      // registration.
      found = driver->shared_from_this();
      break;
    }
  }
  if (!found || !found->Startup()) return 0;
  module.current = found;
  return 1;
}

std::shared_ptr<TAudioDriver> CurrentAudioDriver() {
  StartAudioModule();
  AudioModule& module = Module();
  if (!module.current) {
    // Each name is looked up in the whole list, so a registered driver called "Mixer" is tried in
    // place of the system's.
    for (const auto& driver : module.drivers) {
      if (SelectAudioDriver(driver->Name())) break;
    }
  }
  return module.current;
}

std::shared_ptr<CaptureAudioOutput> CurrentCaptureAudioOutput() {
  // Does not start the module: with no current driver the cast simply gives null.
  auto mixer = std::dynamic_pointer_cast<MixerAudioDriver>(Module().current);
  return mixer ? std::dynamic_pointer_cast<CaptureAudioOutput>(mixer->_device->_output) : nullptr;
}

std::shared_ptr<TSound> LoadSoundFromUrl(SoundUrl url, int32_t flags) {
  return CurrentAudioDriver()->LoadSound(std::move(url), flags);
}

std::shared_ptr<TChannel> PlaySoundOnChannel(const std::shared_ptr<TSound>& sound,
                                             const std::shared_ptr<TChannel>& channel) {
  if (!sound) return nullptr;
  return sound->Play(channel);
}
