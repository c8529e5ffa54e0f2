#include "sound/output/web/web_audio_output.h"

#include <emscripten.h>

#include <algorithm>

namespace {

// Makes the page's audio context and starts loading the worklet into it; the worklet's node is
// connected once it has loaded. Returns the device's number (Module.introAudio.id), or 0 where
// the page can have no worklet. A context made before the user's first gesture waits suspended
// until the gesture resumes it.
//
// The worklet (feed, below) keeps chunks of mixed frames, two planes each, and plays them 128
// frames at a time; silence while it has none. Whenever what it holds and what it has asked for
// come to `ask` frames less than `queue`, it asks for the difference, and the page answers with
// intro_web_audio_mix's frames. Requests overlap: a browser that renders a long period in one burst
// (hundreds of 128-frame steps at once) has asked for all of it back by the burst's end. Its code
// goes to the browser as a module of its own, made from the function's text, so that the page
// stays three files.
// clang-format off
EM_JS(int, web_audio_open, (void* output, int queue, int ask), {
  if (typeof AudioWorkletNode === "undefined" || !window.isSecureContext) return 0;
  let context;
  try {
    context = new AudioContext({sampleRate: 44100, latencyHint: "playback"});
  } catch (e) {
    return 0;
  }
  if (!context.audioWorklet) {
    context.close();
    return 0;
  }
  const feed = function () {
    class IntroFeed extends AudioWorkletProcessor {
      constructor(options) {
        super();
        this.queue = options.processorOptions.queue;
        this.ask = options.processorOptions.ask;
        this.chunks = [];
        this.offset = 0;
        this.queued = 0;
        this.asked = 0;
        this.port.onmessage = (event) => {
          this.chunks.push(event.data);
          this.queued += event.data[0].length;
          this.asked -= event.data[0].length;
        };
      }
      process(inputs, outputs) {
        const left = outputs[0][0], right = outputs[0][1];
        let done = 0;
        while (done < left.length && this.chunks.length > 0) {
          const chunk = this.chunks[0];
          const take = Math.min(left.length - done, chunk[0].length - this.offset);
          left.set(chunk[0].subarray(this.offset, this.offset + take), done);
          right.set(chunk[1].subarray(this.offset, this.offset + take), done);
          done += take;
          this.offset += take;
          this.queued -= take;
          if (this.offset === chunk[0].length) {
            this.chunks.shift();
            this.offset = 0;
          }
        }
        left.fill(0, done);
        right.fill(0, done);
        const want = this.queue - this.queued - this.asked;
        if (want >= this.ask) {
          this.asked += want;
          this.port.postMessage(want);
        }
        return true;
      }
    }
    registerProcessor("intro-feed", IntroFeed);
  };
  const audio = {id: (Module["introAudio"] ? Module["introAudio"].id : 0) + 1, context: context, ready: false};
  Module["introAudio"] = audio;
  const url = URL.createObjectURL(new Blob(["(" + feed.toString() + ")();"], {type: "text/javascript"}));
  context.audioWorklet.addModule(url).then(() => {
    URL.revokeObjectURL(url);
    if (Module["introAudio"] !== audio) return;
    const node = new AudioWorkletNode(context, "intro-feed", {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
      processorOptions: {queue: queue, ask: ask}});
    node.port.onmessage = (event) => {
      if (Module["introAudio"] !== audio) return;
      const frames = event.data;
      const at = Module["_intro_web_audio_mix"](output, frames) >> 2;
      const left = HEAPF32.slice(at, at + frames), right = HEAPF32.slice(at + frames, at + 2 * frames);
      node.port.postMessage([left, right], [left.buffer, right.buffer]);
    };
    node.connect(context.destination);
    audio.ready = true;
  }, () => {
    URL.revokeObjectURL(url);
    if (Module["introAudio"] !== audio) return;
    Module["introAudio"] = null;
    context.close();
  });
  return audio.id;
});

// Closes the device `id`, if it is still the page's.
EM_JS(void, web_audio_close, (int id), {
  const audio = Module["introAudio"];
  if (!audio || audio.id !== id) return;
  Module["introAudio"] = null;
  audio.context.close();
});
// clang-format on

}  // namespace

std::shared_ptr<WebAudioOutput> WebAudioOutput::Open() {
  auto output = std::make_shared<WebAudioOutput>(0);
  output->_id = web_audio_open(output.get(), kQueueFrames, kAskFrames);
  if (output->_id == 0) return nullptr;
  return output;
}

WebAudioOutput::~WebAudioOutput() { Release(); }

const float* WebAudioOutput::MixPlanes(int frames) {
  frames = std::clamp(frames, 0, kQueueFrames);
  _pcm.resize(size_t(frames) * 2);
  _planes.resize(size_t(frames) * 2);
  MixLocked(_pcm.data(), frames);
  // As SDL and the browser turn 16-bit samples into floats: the browser turns them back exactly.
  constexpr float kScale = 1.0f / 32768.0f;
  float* left = _planes.data();
  float* right = left + frames;
  for (int i = 0; i < frames; ++i) {
    left[i] = float(_pcm[2 * size_t(i)]) * kScale;
    right[i] = float(_pcm[2 * size_t(i) + 1]) * kScale;
  }
  return _planes.data();
}

void WebAudioOutput::CloseDevice() {
  if (_id == 0) return;
  web_audio_close(_id);
  _id = 0;
}

// The worklet's request for more frames, through the page's thread.
extern "C" EMSCRIPTEN_KEEPALIVE const float* intro_web_audio_mix(WebAudioOutput* output, int frames) {
  return output->MixPlanes(frames);
}
