// Start-up: everything the presentation runs on is prepared here, once, in a fixed order. The
// order matters beyond tidiness: the random draws (cloud heights, the credits' first delay, the
// stars) and the clock readings stored here shape every later frame.
#include <future>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <stdexcept>

#include "assets/embedded_files.h"
#include "assets/stream.h"
#include "platform/display.h"
#include "gfx/image.h"
#include "platform/input.h"
#include "gfx/pixmap_loader.h"
#include "gfx/render2d_module.h"
#include "intro/scenes.h"
#include "intro/tables.h"
#include "sound/audio.h"
#include "sound/ogg_loader.h"
#include "sound/sample_loader.h"
#include "support/random.h"
#include "support/threads.h"

namespace {
void RegisterCompiledFiles() {
  for (const CompiledFile& file : CompiledFiles()) RegisterEmbeddedFile(file.name, file.data, file.size);
}

void StartModules() {
  StartStreamModule();
  StartAudioModule();
  StartOggLoader();
  StartPngLoader();
  StartRandomModule();
  StartRender2DModule();
}

void GiveBackFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void PlaceClouds(IntroState& s) {
  for (int i = 0; i < 10; ++i) {
    if (i > 0 && i < 5) s.cloudX[i] = float(i * GetImageWidth(s.images.cloud) * 1.5);
    if (i >= 5) s.cloudX[i] = float((10 - i) * 192 - 128);
    s.cloudY[i] = float(RandomIntRange(120, 150));
    s.cloudSpeed[i] = float(double(0.04f) + i * double(0.01f));
  }
}

void PlaceStars(IntroState& s) {
  for (int k = 1; k <= kStarCount; ++k) {
    s.starX[k] = float(RandomRange(DisplayWidth(), 0));
    s.starY[k] = float(RandomRange(DisplayHeight(), 0));
  }
}

void SetBandColors(IntroState& s) {
  float ramp = 0.3f;  // a running 32-bit sum, not 0.3 x i
  for (int i = 1; i <= DisplayWidth() && i < int(s.bandRed.size()); ++i) {
    s.bandRed[i] = 1.0f;
    s.bandGreen[i] = ramp;
    s.bandBlue[i] = ramp;
    ramp = ramp + 0.3f;
  }
}
}  // namespace

void Startup(IntroState& s) {
  PrepareStartup(s);
  FinishStartup(s);
}

void PrepareStartup(IntroState& s) {
  // The display size is set only here, so a state that has it has been prepared already.
  if (s.W != 0) return;

#if defined(__GLIBC__)
  // One heap for every thread. A thread that allocates gets a heap of its own otherwise, and
  // the decoders' threads would each leave one behind whose free top malloc_trim cannot give
  // back (about 0.2 MB each, for the whole run).
  mallopt(M_ARENA_MAX, 1);
#endif
  RegisterCompiledFiles();

  s.sceneStartMillis = 0;
  s.headerHalfWidth = 0;
  s.headerHeight = 0;
  s.dotAngle = 0;
  s.spin = 0;
  s.orbitAngle = 0;
  s.swayX = s.swayXTarget = s.swayY = s.swayYTarget = 0;
  s.reachFalling = 0;
  s.scene2Done = 0;

  StartModules();

  // Decoding the music takes about as long as everything else here together, and touches
  // nothing the rest reads or writes (the file table and the loader chains are only read), so
  // it runs on a second thread while the display opens and the pictures load. The sound is
  // made from it last, just before it starts; a decoding failure surfaces there, with the
  // same error as before. Without threads it is decoded where it is waited for.
  auto musicSample = std::async(kThreadsAvailable ? std::launch::async : std::launch::deferred, [] {
    return LoadAudioSampleFromUrl(Url(std::string("incbin::eggi2.ogg")));
  });

  // Drawing into a display that does not exist would show nothing for ever: stop here instead.
  if (!OpenRender2DDisplay(800, 600, 32, 60, 0))
    throw std::runtime_error("cannot open the 800 x 600 full-screen display: " + LastDisplayError());
  s.W = float(DisplayWidth());
  s.H = float(DisplayHeight());

  s.glowIndex = 1;
  s.ringGlow.fill(0);

  s.images.sunflowerStrip = LoadImageStrip("incbin::sunflower_ani1.png", 64, 64, 0, 12, 1);
  s.images.endPicture = LoadImageFile("incbin::theend.png", -1);
  s.images.eggStrip = LoadImageStrip("incbin::mr_egg3.png", 64, 64, 0, 59, 1);

  s.eggX = 0;
  s.eggFrame = 0;
  s.eggPhase = 0;
  s.eggTick = float(ElapsedMillis());
  s.bandAlpha = 0.001f;

  s.images.bob = LoadImageFile("incbin::bob.png", -1);
  s.images.logoStrip = LoadImageStrip("incbin::qdx_logo_ok2.png", 300, 1, 0, 119, 1);
  // The last pictures wait for the decoders: their state and buffers (about 0.4 MB) go first,
  // and those pages serve the pictures rather than come on top of them and the whole track. A
  // picture that needs a second copy of itself while it loads (a strip's cells are cut from the
  // whole picture; the sky is keyed from its decoded copy) comes while more than that copy and
  // the decoders' memory together is still to come, so start-up's peak is its end.
  s.images.sky = LoadImageFile("incbin::himmel.png", -1);
  // The first font's protocol is written with a capital letter; protocols match in any case.
  s.images.fontImage = LoadImageStrip("Incbin::plasmafont.png", 32, 32, 0, 60, 1);
  s.images.fontBackImage = LoadImageStrip("incbin::plasmafont2.png", 32, 32, 0, 60, 1);
  musicSample.wait();
  GiveBackFreedMemory();
  s.images.meadow = LoadImageFile("incbin::wiese.png", -1);
  s.images.cloud = LoadImageFile("incbin::wolke.png", -1);
  s.images.sun = LoadImageFile("incbin::sun.png", -1);

  PlaceClouds(s);

  s.reach = 0;
  s.driftTime = 0;
  s.fadeAlpha = 1.0f;
  s.fadeState = 0;
  s.scrollStopped = 0;

  s.scrollX.fill(0);
  s.scrollFrame.fill(0);
  s.scrollY = 550;
  s.creditX.fill(0);
  s.creditY.fill(0);
  s.creditFrame.fill(0);
  s.creditsShown = -12;
  s.creditsDelay = float(RandomRange(90, 400));
  s.creditsLastReveal = 0;
  s.creditsWaveTime = 0;
  LayoutScroller(s);
  LayoutCredits(s);

  s.dotSpacing = 8.0f;
  s.dotTickMillis = float(ElapsedMillis());
  s.dotAlpha = 0.01f;
  s.dotShrinking = 0;
  s.sceneIndex = -1;
  s.introPhase = 0;
  s.logoDrop = -100.0f;
  s.dotScale.fill(0.3f);
  s.driftWidth = float(DisplayWidth());
  s.driftHeight = float(DisplayHeight());
  s.exitRequested = 0;
  s.exitAlpha = 0;

  ReadDotTables(s);
  ReadBobFigure(s);

  PlaceStars(s);
  SetBandColors(s);
  s.music = LoadSoundFromUrl(SoundUrl(musicSample.get()), 1);
  // Loading leaves freed memory in the heap (pictures' temporaries) that the frames never use
  // again: give its pages back, so they do not count on top of the drawing.
  GiveBackFreedMemory();
}

void FinishStartup(IntroState& s) {
  if (s.musicStarted) return;
  s.musicStarted = true;
  HidePointer();
  // A track that failed to decode leaves the intro silent rather than broken.
  if (s.music) PlaySoundOnChannel(s.music, nullptr);
}
