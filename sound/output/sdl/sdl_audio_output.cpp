#include "sound/output/sdl/sdl_audio_output.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#ifdef __linux__
#include <sched.h>
#endif

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// SDL mixes a whole period when the server has asked for half of one, and asks the server to
// keep a period queued. PulseAudio does; PipeWire's PulseAudio server keeps only about half a
// period plus its smallest request (20 ms) queued, so SDL wakes with 20 ms left and a busy
// machine runs the stream dry. With requests of half a period it keeps a period and a half
// queued, and SDL wakes with a whole period left. The request size is a property of the
// client's connection, read from PULSE_PROP by the PulseAudio client library; PulseAudio
// itself ignores it. A PULSE_PROP of the user's own is left as it is.
void AskPipeWireForWholeHalves() {
#ifndef _WIN32
  const std::string request = "pulse.min.req=" + std::to_string(SdlAudioOutput::kPeriodFrames / 2) + "/" +
                              std::to_string(AudioOutput::kHertz);
  setenv("PULSE_PROP", request.c_str(), 0);
#endif
}

// SDL asks the desktop's real-time broker for its audio thread and, where there is none (a
// machine without a session bus, for one), leaves the thread at normal priority even where the
// process may schedule it as real-time itself: on a loaded machine it then waits behind every
// busy thread and the server runs dry. So the callback's thread asks once itself, at the lowest
// real-time priority (above every normal thread, below a sound server's own). Where it is not
// allowed, nothing changes.
void ScheduleThisThreadRealTime() {
#ifdef __linux__
  sched_param param{};
  param.sched_priority = sched_get_priority_min(SCHED_RR);
  sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &param);
#endif
}

}  // namespace

std::shared_ptr<SdlAudioOutput> SdlAudioOutput::Open(bool acceptStandIns) {
  // SDL would catch SIGINT and SIGTERM and turn them into a quit event nobody reads; the
  // display's platform handles them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The thread that runs the mixing callback is scheduled as real-time where the system allows
  // it (through the desktop's real-time broker here, directly in the callback otherwise), so the
  // frame loop and the drawing threads, busy on every core, never keep it waiting.
  SDL_SetHint(SDL_HINT_THREAD_FORCE_REALTIME_TIME_CRITICAL, "1");
  AskPipeWireForWholeHalves();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
  // The stand-in drivers play into nothing or into a file: that is no sound card.
  const char* driver = SDL_GetCurrentAudioDriver();
  const std::string_view name = driver ? driver : "";
  if (name.empty() || (!acceptStandIns && (name == "dummy" || name == "disk"))) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_AudioSpec want{};
  want.freq = kHertz;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  // PulseAudio splits a period in two: the sink's latency (half, less 20 ms), which a null sink
  // takes from the stream in one piece each time its clock has played the last, and the rest,
  // queued in the stream. After each piece 40 ms stay queued; the rest must be refilled before
  // the next piece, or the sink plays silence there (taken back only in part when the data comes
  // late). So a stall of our audio thread, or of the server's protocol thread, of more than
  // about half a period is heard: with 16384 frames a 200 ms stall of the intro came out as 86
  // ms of silence and one of the server as 166 ms; with 32768 (743 ms) stalls of 400 ms of the
  // intro and 300 ms of the server are not heard. The track is not tied to the pictures, so the
  // latency costs nothing.
  want.samples = kPeriodFrames;
  want.callback = &SdlAudioOutput::Callback;
  // The output object is made before the device so that the callback has it from the first call;
  // the device starts paused and is unpaused below.
  auto output = std::make_shared<SdlAudioOutput>(0);
  want.userdata = output.get();
  // No changes allowed: SDL converts to whatever the hardware wants.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  output->_device = device;
  SDL_PauseAudioDevice(device, 0);
#ifdef __EMSCRIPTEN__
  // Where the page's status and its starting gesture find the device's context (page_status.h).
  // (No commas: EM_ASM would split its code there.)
  EM_ASM({
    const sdl = Module["SDL2"];
    const audio = {};
    audio.id = 0;
    audio.context = sdl && sdl.audioContext;
    audio.ready = true;
    Module["introAudio"] = audio.context ? audio : null;
  });
#endif
  return output;
}

SdlAudioOutput::~SdlAudioOutput() { Release(); }

void SdlAudioOutput::Callback(void* self, uint8_t* stream, int bytes) {
  static thread_local bool scheduled = false;
  if (!scheduled) {
    ScheduleThisThreadRealTime();
    scheduled = true;
  }
  auto* output = static_cast<SdlAudioOutput*>(self);
#ifdef __EMSCRIPTEN__
  // A browser's audio processor hands each period to the page's JavaScript (SDL's, which copies
  // it out of our memory) under a lock that the browser's audio thread takes for every 128 frames
  // it plays; while the page holds it, those 128 frames are played as silence. The first two
  // periods run that copy before the browser has compiled it: 12 to 17 ms, then 3 to 5, where
  // later ones take 0.3 to 0.6 (headless Chromium). The first runs while the processor's own
  // silence plays, the second while the first period we gave it plays: were that music, the copy
  // would cut 128 frames out of it in most runs. So the first period is silence and the music
  // starts with the second, heard one period (372 ms) later.
  if (output->_silentPeriods > 0) {
    --output->_silentPeriods;
    std::memset(stream, 0, static_cast<size_t>(bytes));
    return;
  }
#endif
  // SDL holds the device lock while it calls us.
  output->MixLocked(reinterpret_cast<int16_t*>(stream), bytes / 4);
}

void SdlAudioOutput::Lock() {
  if (_device != 0) SDL_LockAudioDevice(_device);
}

void SdlAudioOutput::Unlock() {
  if (_device != 0) SDL_UnlockAudioDevice(_device);
}

void SdlAudioOutput::CloseDevice() {
  if (_device == 0) return;
  SDL_CloseAudioDevice(_device);
  _device = 0;
#ifdef __EMSCRIPTEN__
  EM_ASM({ Module["introAudio"] = null; });
#endif
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
