#pragma once
// The routines of the intro, one source file each, all acting on the one IntroState.
#include <string_view>

#include "intro/state.h"

// Start-up: registers the files, starts the modules, opens the display, loads everything,
// builds the tables. Throws std::runtime_error with a one-line message when the display
// cannot be opened. Startup is PrepareStartup then FinishStartup; the browser page prepares
// while it waits for the user's first gesture and finishes inside it. A second call of either
// returns at once.
void Startup(IntroState& s);
// Everything but what the user sees or hears: no music and the pointer still shown.
void PrepareStartup(IntroState& s);
// Hides the pointer and starts the music.
void FinishStartup(IntroState& s);
// One pass of the main loop; RunMainLoop repeats it until the program ends.
void RunFrame(IntroState& s);
[[noreturn]] void RunMainLoop(IntroState& s);

// Sequencer fades.
void FadeSceneIn(IntroState& s);
void FadeSceneOut(IntroState& s);

// Scene blocks and figures.
void RunScene0(IntroState& s);  // the bob picture, ends with DrawStarField(2)
void DrawScene1(IntroState& s);
void DrawScene2(IntroState& s);
void DrawScene3(IntroState& s);
void DrawScene4(IntroState& s);
void RunScene5(IntroState& s);  // the landscape, ends with DrawStarField(1)
void DrawColorBands(IntroState& s);
void DrawSunflowers(IntroState& s);

// Overlays.
void DrawFontScroller(IntroState& s);
void DrawLogo(IntroState& s);
void DrawCredits(IntroState& s);
void DrawStarField(IntroState& s, int32_t mode);
void DrawEggWalker(IntroState& s);
void CheckExit(IntroState& s);
void ExitFade(IntroState& s);

// Layouts built once at start-up from the built-in texts and FontMap (intro/font_map.h).
extern const std::string_view ScrollText;   // 210 characters, ending with a space
extern const std::string_view CreditsText;  // 163 characters, "#" ends a line
void LayoutScroller(IntroState& s);
void LayoutCredits(IntroState& s);
