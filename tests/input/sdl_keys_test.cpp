// SDL keys onto virtual-key codes.
#include <gtest/gtest.h>

#include "platform/sdl/sdl_keys.h"

namespace {

// Without a scancode the key has to be recognised by its keycode alone; the keypad rows give both.
SDL_Keysym Sym(SDL_Keycode sym, SDL_Scancode scan = SDL_SCANCODE_UNKNOWN) {
  SDL_Keysym k{};
  k.sym = sym;
  k.scancode = scan;
  return k;
}

TEST(SdlKeyMap, KeysOntoVirtualKeyCodes) {
  struct Case {
    SDL_Keysym key;
    int code;
  };
  // Runs of codes are checked at their ends: F1 to F12 is 112 to 123, keypad 0 to 9 is 96 to 105.
  // End at the keypad's 1 position gives 96 + 1 = 97, while keypad enter shares 13 with return. A
  // key with no counterpart gives 0, a code the key tables ignore.
  const Case cases[] = {
      {Sym(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), 27},
      {Sym(SDLK_a, SDL_SCANCODE_A), 65},
      {Sym(SDLK_z, SDL_SCANCODE_Z), 90},
      {Sym(SDLK_q, SDL_SCANCODE_A), 81},  // letters by layout, as typed
      {Sym(SDLK_0), 48},
      {Sym(SDLK_9), 57},
      {Sym(SDLK_F1), 112},
      {Sym(SDLK_F12), 123},
      {Sym(SDLK_LEFT), 37},
      {Sym(SDLK_UP), 38},
      {Sym(SDLK_RIGHT), 39},
      {Sym(SDLK_DOWN), 40},
      {Sym(SDLK_SPACE), 32},
      {Sym(SDLK_RETURN), 13},
      {Sym(SDLK_TAB), 9},
      {Sym(SDLK_BACKSPACE), 8},
      {Sym(SDLK_LSHIFT), 160},
      {Sym(SDLK_RSHIFT), 161},
      {Sym(SDLK_LCTRL), 162},
      {Sym(SDLK_RCTRL), 163},
      {Sym(SDLK_LALT), 164},
      {Sym(SDLK_RALT), 165},
      {Sym(SDLK_KP_0, SDL_SCANCODE_KP_0), 96},
      {Sym(SDLK_KP_9, SDL_SCANCODE_KP_9), 105},
      {Sym(SDLK_END, SDL_SCANCODE_KP_1), 97},  // the keypad by position, num lock off
      {Sym(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER), 13},
      {Sym(SDLK_AUDIOPLAY), 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(VirtualKeyFromSdl(c.key), c.code) << SDL_GetKeyName(c.key.sym);
}

}  // namespace

namespace {

TEST(Utf8Text, CodePointsOfTypedText) {
  struct Case {
    const char* text;
    std::vector<int> codes;
  };
  // The three-byte row works out as 2 * 4096 + 2 * 64 + 44 = 8364, or 0x20ac. Broken input gives
  // one 0xfffd for the bad bytes, even when two of them belong together as in e2 82, and decoding
  // resumes at the next character.
  const Case cases[] = {
      {"aZ", {'a', 'Z'}},
      {"\xc3\xa9", {0xe9}},               // two bytes
      {"\xe2\x82\xac", {0x20ac}},         // three
      {"\xf0\x9f\x98\x80", {0x1f600}},    // four
      {"\x80x", {0xfffd, 'x'}},           // a stray continuation byte
      {"\xe2\x82y", {0xfffd, 'y'}},       // cut short: the next character survives
      {"\xffz", {0xfffd, 'z'}},           // never a lead byte
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8CodePoints(c.text), c.codes) << c.text;
}

}  // namespace
