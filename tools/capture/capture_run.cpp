#include "tools/capture/capture_run.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

#include "platform/offscreen/offscreen_platform.h"
#include "runner/offscreen_intro.h"
#include "sound/audio.h"
#include "tools/capture/audio_span.h"
#include "tools/capture/ffmpeg_video.h"
#include "tools/capture/frame_pipeline.h"
#include "tools/capture/output_file.h"
#include "tools/capture/picture_choice.h"
#include "tools/capture/png_picture.h"
#include "tools/capture/scene_frames.h"
#include "tools/capture/trace_writer.h"
#include "tools/capture/wav_writer.h"
#include "tools/capture/y4m_writer.h"

namespace {
using Clock = std::chrono::steady_clock;
constexpr int kEscape = 27;
constexpr int64_t kSceneFiveFrames = 360;  // 6 s
// A rough length of a run to 6 s into scene 5, for the progress bar only.
constexpr int64_t kNominalRunFrames = 351 * 60 + kSceneFiveFrames;
// Switching between OpenGL and the driver that draws nothing reopens the display; a switch there
// and back costs about as much as drawing two frames of a scene, so up to this many frames apart
// it is cheaper to keep drawing.
constexpr int64_t kKeepDrawingGap = 2;

std::string FrameFileName(int64_t frame) {
  char name[40];
  std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
  return name;
}

std::set<int64_t> ResolvePicks(const CaptureOptions& o) {
  std::set<int64_t> frames;
  std::optional<std::array<int64_t, 6>> starts;
  for (const auto& item : o.picks) {
    int64_t frame = 0;
    const int scene = ParsePickScene(item, frame);
    if (scene >= 0) {
      if (!starts) starts = FindSceneStarts(o.firstFrameMillis, o.escapeAt);
      frame = SceneFrame(*starts, scene);
      if (frame < 0) throw UsageError("--pick " + item + ": the intro ends before that scene is shown");
    }
    frames.insert(frame);
  }
  return frames;
}

void MakeDirectory(const std::string& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) throw CaptureError("cannot write into " + dir + ": " + error.message());
  if (!std::filesystem::is_directory(dir)) throw CaptureError("cannot write into " + dir + ": not a directory");
}
}  // namespace

CaptureResult RunCapture(const CaptureOptions& o, Progress& progress, const std::function<bool()>& stop) {
  CaptureResult result;
  const PictureChoice choice(o, ResolvePicks(o));

  // Every output is opened before the intro starts, so a bad path fails at once.
  if (!o.outDir.empty()) MakeDirectory(o.outDir);
  std::optional<TraceWriter> trace;
  if (!o.trace.empty()) trace.emplace(o.trace);
  const int rateDenominator = int(std::min<int64_t>(o.every, 1 << 30));
  std::optional<Y4mWriter> video;
  std::optional<FfmpegVideo> encoded;
  if (o.VideoIsEncoded())
    encoded.emplace(o.video, o.encoding, 800, 600, 60, rateDenominator);
  else if (!o.video.empty())
    video.emplace(std::make_unique<OutputFile>(o.video), 800, 600, 60, rateDenominator);
  std::optional<WavWriter> wav;
  if (!o.audio.empty()) wav.emplace(o.audio);
  // The sound of the span goes to the WAV file and into the encoded video.
  std::vector<WavWriter*> wavs;
  if (wav) wavs.push_back(&*wav);
  if (encoded) wavs.push_back(&encoded->Sound());
  std::optional<AudioSpan> audio;
  if (!wavs.empty()) audio.emplace(wavs);

  // Pictures are encoded and written on worker threads while the next frames are drawn, each
  // output's in the order they were presented. Made after the outputs, so that they stop before
  // the outputs go.
  using Frame = FramePipeline::Frame;
  std::optional<FramePipeline> pngs, raw, piped;
  if (!o.outDir.empty()) {
    const int workers = FramePipeline::WorkersForSlowEncoding();
    pngs.emplace(
        workers, 2 * workers, [](const Frame& f, std::vector<uint8_t>& bytes) { EncodeRgbPng(f.picture.View(), bytes); },
        [&o](const Frame& f, const std::vector<uint8_t>& bytes) {
          WriteWholeFile((std::filesystem::path(o.outDir) / FrameFileName(f.number)).string(), bytes.data(), bytes.size());
        });
  }
  // Converting a frame to YUV takes a fraction of drawing it: one worker keeps up.
  if (video)
    raw.emplace(
        1, 3, [&video](const Frame& f, std::vector<uint8_t>& bytes) { video->Encode(f.picture.View(), bytes); },
        [&video](const Frame&, const std::vector<uint8_t>& bytes) { video->WriteEncoded(bytes); });
  if (encoded)
    piped.emplace(1, 3, nullptr, [&encoded](const Frame& f, const std::vector<uint8_t>&) { encoded->Write(f.picture.View()); });
  const std::array<std::optional<FramePipeline>*, 3> pipelines = {&pngs, &raw, &piped};

  OffscreenIntroOptions introOptions;
  introOptions.firstFrameMillis = o.firstFrameMillis;
  introOptions.drawWith = o.renderer;
  OffscreenIntro intro(introOptions);
  if (o.escapeAt) intro.PressKey(kEscape, *o.escapeAt);
  if (audio) {
    auto output = CurrentCaptureAudioOutput();
    if (!output) throw CaptureError("cannot write " + (wav ? o.audio : o.video) + ": the intro's sound did not start");
    audio->Listen(std::move(output));
  }

  // The span ends after a given count, or 6 s into scene 5 (found as the run gets there). Only
  // picked frames need no span, unless a trace or sound is wanted.
  std::optional<int64_t> spanEnd;
  if (o.frames) spanEnd = o.from + *o.frames - 1;
  const bool spanMatters = choice.Span() || trace || audio;
  const auto runEnd = [&]() -> std::optional<int64_t> {
    if (spanMatters && !spanEnd) return std::nullopt;
    return std::max(spanMatters ? *spanEnd : 0, choice.LastPick().value_or(0));
  };
  const auto inSpan = [&](int64_t f) { return spanMatters && f >= o.from && (!spanEnd || f <= *spanEnd); };
  // The frames the throughput is measured over: the span's, or every frame run for picked ones.
  const auto counted = [&](int64_t f) { return spanMatters ? inSpan(f) : true; };
  const int64_t countFrom = spanMatters ? o.from : 1;

  int64_t elapsed = 0;  // virtual milliseconds from the start of frame 1
  Clock::duration spanTime{}, introTime{};
  // The frames before the span run undrawn, yet a late --from can take minutes to reach.
  if (countFrom > 1) {
    progress.Begin("reaching frame " + std::to_string(countFrom) + ": ");
    progress.Update(0, countFrom - 1);
  }
  for (;;) {
    const int64_t f = intro.Frame() + 1;
    if (const auto end = runEnd(); end && f > *end) break;
    if (stop()) throw CaptureError("interrupted");

    const bool picture = choice.Wanted(f, spanEnd);
    if (picture) {
      intro.StartDrawing();
    } else if (intro.Drawing()) {
      const auto next = choice.Next(f, spanEnd);
      if (!next || *next - f > kKeepDrawingGap) intro.StopDrawing();
    }

    const int32_t clock = intro.Offscreen().Millis();
    if (counted(f) && result.firstFrame == 0) progress.Begin();
    const auto started = Clock::now();
    const bool presented = intro.Step();
    const auto ran = Clock::now();
    if (counted(f)) {
      if (result.firstFrame == 0) result.firstFrame = f;
      result.lastFrame = f;
      introTime += ran - started;
    }
    if (trace && inSpan(f)) trace->Add(f, clock, intro.State());
    if (!presented) {
      result.endedInFrame = f;
      result.exitCode = intro.ExitCode();
      if (counted(f)) spanTime += Clock::now() - started;
      break;
    }
    const int64_t frameStart = elapsed;
    elapsed += int64_t(uint32_t(intro.Offscreen().Millis()) - uint32_t(clock));
    if (!spanEnd && spanMatters && intro.State().sceneIndex == 5) spanEnd = std::max(f + kSceneFiveFrames - 1, o.from - 1);

    if (picture) {
      const SharedPicture shown = intro.PresentedPicture();
      if (shown.Empty()) throw CaptureError("frame " + std::to_string(f) + " could not be read back");
      for (auto* pipeline : pipelines)
        if (*pipeline) (*pipeline)->Add({f, shown});
      ++result.pictures;
    }
    if (audio && inSpan(f)) audio->AddFrame(frameStart, elapsed);
    if (counted(f)) {
      spanTime += Clock::now() - started;
      const auto end = runEnd();
      progress.Update(f - countFrom + 1, (end ? *end : std::max(kNominalRunFrames, o.from)) - countFrom + 1);
    } else if (f < countFrom) {
      progress.Update(f, countFrom - 1);
    }
  }
  // The frames still in hand are written before anything closes; the wait counts in the span's time.
  const auto draining = Clock::now();
  for (auto* pipeline : pipelines)
    if (*pipeline) (*pipeline)->Finish();
  spanTime += Clock::now() - draining;
  progress.Done();

  if (result.endedInFrame && (result.endedInFrame < o.from || choice.LastPick().value_or(0) > result.endedInFrame)) {
    const int64_t wanted = result.endedInFrame < o.from ? o.from : *choice.LastPick();
    throw CaptureError("the intro ended in frame " + std::to_string(result.endedInFrame) + ", before frame " +
                       std::to_string(wanted));
  }
  if (spanMatters && result.firstFrame == 0)
    throw CaptureError("no frame to capture: the run ends before frame " + std::to_string(o.from));

  // Every output is closed, and so known complete, before any appears under its name.
  if (trace) trace->Finish();
  if (wav) wav->Finish();
  if (video) video->Finish();
  if (encoded) encoded->Finish();
  if (trace) {
    trace->Publish();
    result.written.push_back(o.trace);
  }
  if (wav) {
    wav->Publish();
    result.audioFrames = wav->Frames();
    result.written.push_back(o.audio);
  }
  if (video) {
    video->Publish();
    result.written.push_back(o.video);
  }
  if (encoded) {
    encoded->Publish();
    result.written.push_back(o.video + " (ffmpeg's output in " + encoded->LogPath() + ")");
  }
  if (!o.outDir.empty()) result.written.push_back(o.outDir + " (" + std::to_string(result.pictures) + " PNG frames)");
  result.seconds = std::chrono::duration<double>(spanTime).count();
  result.introSeconds = std::chrono::duration<double>(introTime).count();
  return result;
}

std::string DescribeThroughput(const CaptureResult& r) {
  const int64_t frames = r.firstFrame ? r.lastFrame - r.firstFrame + 1 : 0;
  const double fps = r.seconds > 0 ? frames / r.seconds : 0;
  const double introFps = r.introSeconds > 0 ? frames / r.introSeconds : 0;
  char text[200];
  std::snprintf(text, sizeof text, "%lld frames in %.2f s, %.1f frames/s (%.2fx real time); the intro alone %.2f s, %.1f frames/s",
                static_cast<long long>(frames), r.seconds, fps, fps / 60.0, r.introSeconds, introFps);
  return text;
}
