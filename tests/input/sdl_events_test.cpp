// SDL's events as PlatformEvents, the translation the desktop and the browser page share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/sdl/sdl_events.h"

namespace {

using K = PlatformEvent::Kind;

SDL_Event Key(Uint32 type, SDL_Keycode sym, SDL_Scancode scan, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scan;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

SDL_Event Window(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = id;
  e.window.windowID = 7;
  return e;
}

// Window id 7 has no meaning beyond being recognisable: the mapping test expects it back.
SDL_Event Button(Uint32 type, Uint8 button, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.windowID = 7;
  return e;
}

// SDL's mask has left 1, middle 2, right 4, while the platform's has left 1, right 2, middle 4.
// Left and middle held are 3 going in and 5 coming out; right alone is 4 and becomes 2.
SDL_Event Motion(Uint32 state, int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.state = state;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.windowID = 7;
  return e;
}

SDL_Event Wheel(int y, Uint32 direction) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = y;
  e.wheel.direction = direction;
  return e;
}

// The copy stops one byte short of the array to leave room for the terminator, so a longer string
// is cut, possibly inside a character.
SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

SDL_Event Of(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// Code, position and repeat default to zero and false, so a row names just what it expects to be
// set and still checks the rest.
PlatformEvent Ev(K kind, int code = 0, int x = 0, int y = 0, bool repeat = false) {
  PlatformEvent p{kind, code};
  p.x = x;
  p.y = y;
  p.repeat = repeat;
  return p;
}

// Compares the five fields, so a stray position or repeat flag fails a case as surely as a wrong
// code.
bool Same(const PlatformEvent& a, const PlatformEvent& b) {
  return a.kind == b.kind && a.code == b.code && a.repeat == b.repeat && a.x == b.x && a.y == b.y;
}

std::string Show(const std::vector<PlatformEvent>& events) {
  std::string text;
  for (const auto& e : events)
    text += "{kind " + std::to_string(static_cast<int>(e.kind)) + " code " + std::to_string(e.code) + " at " +
            std::to_string(e.x) + "," + std::to_string(e.y) + (e.repeat ? " repeat" : "") + "} ";
  return text;
}

// Gathers what the translator hands to its callback, in order: nothing, one event or several. The
// vector is captured by reference, which holds because the callback runs before TranslateSdlEvent
// returns. Without a mapping, positions come through unchanged.
std::vector<PlatformEvent> Translated(const SDL_Event& e, const SdlToPicture& toPicture = nullptr) {
  std::vector<PlatformEvent> out;
  TranslateSdlEvent(e, [&out](const PlatformEvent& p) { out.push_back(p); }, toPicture);
  return out;
}

TEST(SdlEvents, EachEventBecomesThePlatformsEvents) {
  struct Case {
    const char* what;
    SDL_Event event;
    std::vector<PlatformEvent> expected;
  };
  // Escape and return type their character on the key press because SDL sends no text event for
  // them; a letter does get one, so typing it here too would double it. SDL numbers middle 2 and
  // right 3, and the translation swaps them. In the text row, c3 a9 gives 3 * 64 + 41 = 233, which
  // is 0xe9.
  const Case cases[] = {
      {"escape down types it too", Key(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE),
       {Ev(K::KeyDown, 27), Ev(K::CharTyped, 27)}},
      {"escape up", Key(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), {Ev(K::KeyUp, 27)}},
      {"a held key repeats", Key(SDL_KEYDOWN, SDLK_SPACE, SDL_SCANCODE_SPACE, true),
       {Ev(K::KeyDown, 32, 0, 0, true)}},
      {"return types a carriage return", Key(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN),
       {Ev(K::KeyDown, 13), Ev(K::CharTyped, 13)}},
      {"a letter's character comes as text", Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), {Ev(K::KeyDown, 65)}},
      {"text, one event a character", Text("a\xc3\xa9"), {Ev(K::CharTyped, 'a'), Ev(K::CharTyped, 0xe9)}},
      {"focus gained", Window(SDL_WINDOWEVENT_FOCUS_GAINED), {Ev(K::FocusGained)}},
      {"focus lost", Window(SDL_WINDOWEVENT_FOCUS_LOST), {Ev(K::FocusLost)}},
      {"the close button", Window(SDL_WINDOWEVENT_CLOSE), {Ev(K::CloseRequested)}},
      {"quit", Of(SDL_QUIT), {Ev(K::CloseRequested)}},
      {"the pointer leaves", Window(SDL_WINDOWEVENT_LEAVE), {Ev(K::MouseLeft)}},
      {"the pointer enters", Window(SDL_WINDOWEVENT_ENTER), {Ev(K::MouseEntered)}},
      {"a window moved is nothing", Window(SDL_WINDOWEVENT_MOVED), {}},
      {"left press", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20), {Ev(K::MouseDown, 1, 10, 20)}},
      {"right release", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 799, 599), {Ev(K::MouseUp, 2, 799, 599)}},
      {"middle press", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 0, 0), {Ev(K::MouseDown, 3, 0, 0)}},
      {"a side button is nothing", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 5, 5), {}},
      {"motion with left and middle held", Motion(SDL_BUTTON_LMASK | SDL_BUTTON_MMASK, 3, 4),
       {Ev(K::MouseMoved, 5, 3, 4)}},
      {"motion with right held", Motion(SDL_BUTTON_RMASK, 400, 300), {Ev(K::MouseMoved, 2, 400, 300)}},
      {"wheel away from the user", Wheel(2, SDL_MOUSEWHEEL_NORMAL), {Ev(K::MouseWheel, 2)}},
      {"a flipped wheel turns back", Wheel(2, SDL_MOUSEWHEEL_FLIPPED), {Ev(K::MouseWheel, -2)}},
      {"a sideways wheel is nothing", Wheel(0, SDL_MOUSEWHEEL_NORMAL), {}},
      {"other events are nothing", Of(SDL_JOYAXISMOTION), {}},
  };
  for (const auto& c : cases) {
    const auto got = Translated(c.event);
    // The size is compared first: std::equal takes its length from got and would run past the end
    // of a shorter expected list.
    const bool same = got.size() == c.expected.size() &&
                      std::equal(got.begin(), got.end(), c.expected.begin(), Same);
    EXPECT_TRUE(same) << c.what << ": got " << Show(got) << "expected " << Show(c.expected);
  }
}

TEST(SdlEvents, MousePositionsGoThroughThePictureMapping) {
  std::vector<Uint32> windows;
  // Changes the coordinates in place and records which window was asked about, so the test can
  // count the calls as well as see their effect.
  const SdlToPicture halve = [&windows](Uint32 id, int& x, int& y) {
    windows.push_back(id);
    x /= 2;
    y /= 2;
  };
  const SDL_Event events[] = {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 60),
                              Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 100, 60), Motion(0, 100, 60)};
  for (const auto& e : events) {
    const auto got = Translated(e, halve);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].x, 50);
    EXPECT_EQ(got[0].y, 30);
  }
  EXPECT_EQ(windows, (std::vector<Uint32>{7, 7, 7}));
  // Events without a position never ask.
  Translated(Wheel(1, SDL_MOUSEWHEEL_NORMAL), halve);
  Translated(Key(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A), halve);
  // A fourth entry would mean the wheel or the key had been sent through the mapping.
  EXPECT_EQ(windows.size(), 3u);
}

}  // namespace
