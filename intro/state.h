#pragma once
// Every state variable of the intro, program-wide and alive for the whole run. Integers are
// 32-bit signed, everything else a 32-bit float: expressions are evaluated in double and
// rounded when stored here. Start-up sets the values; the defaults below are the initial ones.
#include <array>
#include <cstdint>
#include <memory>

class TImage;
class TSound;

struct IntroImages {
  std::shared_ptr<TImage> sunflowerStrip;  // 12 cells of 64 x 64
  std::shared_ptr<TImage> endPicture;      // 400 x 300
  std::shared_ptr<TImage> eggStrip;        // 59 cells of 64 x 64
  std::shared_ptr<TImage> bob;             // 32 x 32
  std::shared_ptr<TImage> logoStrip;       // 119 rows of 300 x 1
  std::shared_ptr<TImage> meadow;          // 800 x 300
  std::shared_ptr<TImage> sky;             // 800 x 300
  std::shared_ptr<TImage> cloud;           // 100 x 64
  std::shared_ptr<TImage> sun;             // 64 x 64
  std::shared_ptr<TImage> fontImage;       // 60 cells of 32 x 32
  std::shared_ptr<TImage> fontBackImage;   // 60 cells of 32 x 32
};

constexpr int kDotCount = 894;
constexpr int kBobFigurePoints = 275;
constexpr int kScrollTextLength = 210;
constexpr int kCreditsTextLength = 163;
constexpr int kStarCount = 200;

struct IntroState {
  IntroImages images;
  std::shared_ptr<TSound> music;
  bool musicStarted = false;  // FinishStartup has run

  // Display size as floats, read once at start-up (800 x 600).
  float W = 0, H = 0;

  // Sequencer.
  int32_t sceneIndex = -1;
  int32_t introPhase = 0;
  float headerHalfWidth = 0, headerHeight = 0;
  float fadeAlpha = 1.0f;
  int32_t fadeState = 0;
  float sceneStartMillis = 0;
  int32_t scrollStopped = 0;

  // Scene 0: the bob picture.
  std::array<float, kDotCount> dotX{}, dotY{}, dotScale{};
  std::array<int32_t, kDotCount> dotType{};
  float dotSpacing = 8.0f;
  float dotAlpha = 0.01f;
  float dotTickMillis = 0;
  int32_t dotShrinking = 0;
  float driftWidth = 0, driftHeight = 0;
  float dotAngle = 0;

  // Scene 5: the landscape.
  std::array<float, 801> bandRed{}, bandGreen{}, bandBlue{};
  float bandAlpha = 0.001f;
  int32_t bandFull = 0;
  float bandPhaseRed = 0, bandPhaseGreen = 0, bandPhaseBlue = 0;
  std::array<float, 10> cloudX{}, cloudY{}, cloudSpeed{};
  float endY = -100.0f;
  int32_t sunflowerFrame = 0;
  float sunflowerTickMillis = 0;

  // Logo.
  float logoDrop = -100.0f;

  // Scenes 1, 2 and 4: line figures.
  float spin = 0, reach = 0;
  int32_t reachFalling = 0, scene2Done = 0;
  float driftTime = 0;
  std::array<float, kBobFigurePoints> bobFigureX{}, bobFigureY{};

  // Scene 3: ellipse rings.
  float orbitAngle = 0, swayX = 0, swayY = 0, swayXTarget = 0, swayYTarget = 0;
  std::array<float, 12> ringGlow{};
  int32_t glowIndex = 1;

  // Font scroller (entry 0 unused).
  std::array<float, kScrollTextLength + 1> scrollX{};
  std::array<int32_t, kScrollTextLength + 1> scrollFrame{};
  float scrollY = 550.0f;

  // Credits roll (entry 0 unused).
  std::array<float, kCreditsTextLength + 1> creditX{}, creditY{};
  std::array<int32_t, kCreditsTextLength + 1> creditFrame{};
  float creditsShown = -12.0f, creditsDelay = 0, creditsLastReveal = 0, creditsWaveTime = 0;

  // Star field (entry 0 unused) and egg walker.
  std::array<float, kStarCount + 1> starX{}, starY{};
  float starAlpha = 0;
  int32_t starsHidden = 0;
  float eggX = 0;
  int32_t eggFrame = 0;
  float eggTick = 0;
  int32_t eggPhase = 0;

  // Exit.
  int32_t exitRequested = 0;
  float exitAlpha = 0;
};
