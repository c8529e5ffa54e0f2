/*
 * Maps SDL keys to virtual-key codes and decodes typed UTF-8, two independent jobs without shared
 * state. A key is tried first by its position, which settles the keypad, and then by its keycode,
 * which follows the keyboard layout.
 */
#include "platform/sdl/sdl_keys.h"

namespace {

// Here 0 means "not a keypad key handled here" and sends the caller on to the keycode. Keypad 7
// gives 97 + 6 = 103.
int FromScancode(SDL_Scancode s) {
  // The keypad by position, whatever the layout or num lock says.
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9) return 97 + (s - SDL_SCANCODE_KP_1);
  switch (s) {
    // SDL numbers keypad 0 after 9, so it falls outside the range above.
    case SDL_SCANCODE_KP_0: return 96;
    case SDL_SCANCODE_KP_MULTIPLY: return 106;
    case SDL_SCANCODE_KP_PLUS: return 107;
    case SDL_SCANCODE_KP_MINUS: return 109;
    case SDL_SCANCODE_KP_PERIOD: return 110;
    case SDL_SCANCODE_KP_DIVIDE: return 111;
    case SDL_SCANCODE_KP_ENTER: return 13;
    default: return 0;
  }
}

}  // namespace

int VirtualKeyFromSdl(const SDL_Keysym& key) {
  if (int keypad = FromScancode(key.scancode)) return keypad;
  const SDL_Keycode k = key.sym;
  // SDL's letter keycodes are lower case, whatever shift says: 'a' (97) becomes 65.
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  if (k >= SDLK_F1 && k <= SDLK_F12) return 112 + (k - SDLK_F1);
  // A range of its own, since SDL's F13 does not directly follow F12, though the virtual-key codes
  // run on from 123 to 124.
  if (k >= SDLK_F13 && k <= SDLK_F24) return 124 + (k - SDLK_F13);
  switch (k) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_TAB: return 9;
    case SDLK_RETURN: return 13;
    case SDLK_PAUSE: return 19;
    case SDLK_CAPSLOCK: return 20;
    case SDLK_ESCAPE: return 27;
    case SDLK_SPACE: return 32;
    case SDLK_PAGEUP: return 33;
    case SDLK_PAGEDOWN: return 34;
    case SDLK_END: return 35;
    case SDLK_HOME: return 36;
    case SDLK_LEFT: return 37;
    case SDLK_UP: return 38;
    case SDLK_RIGHT: return 39;
    case SDLK_DOWN: return 40;
    case SDLK_PRINTSCREEN: return 44;
    case SDLK_INSERT: return 45;
    case SDLK_DELETE: return 46;
    case SDLK_LGUI: return 91;
    case SDLK_RGUI: return 92;
    case SDLK_APPLICATION: return 93;
    case SDLK_NUMLOCKCLEAR: return 144;
    case SDLK_SCROLLLOCK: return 145;
    case SDLK_LSHIFT: return 160;
    case SDLK_RSHIFT: return 161;
    case SDLK_LCTRL: return 162;
    case SDLK_RCTRL: return 163;
    case SDLK_LALT: return 164;
    case SDLK_RALT: return 165;
    case SDLK_SEMICOLON: return 186;
    case SDLK_EQUALS: return 187;
    case SDLK_COMMA: return 188;
    case SDLK_MINUS: return 189;
    case SDLK_PERIOD: return 190;
    case SDLK_SLASH: return 191;
    case SDLK_BACKQUOTE: return 192;
    case SDLK_LEFTBRACKET: return 219;
    case SDLK_BACKSLASH: return 220;
    case SDLK_RIGHTBRACKET: return 221;
    case SDLK_QUOTE: return 222;
    // The caller still emits the key event, with code 0.
    default: return 0;
  }
}

std::vector<int> Utf8CodePoints(const char* text) {
  std::vector<int> out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    const unsigned lead = *p++;
    int c = 0, extra = -1;  // -1: not a lead byte
    if (lead < 0x80) c = static_cast<int>(lead), extra = 0;
    else if (lead >= 0xc0 && lead < 0xe0) c = lead & 0x1f, extra = 1;
    else if (lead >= 0xe0 && lead < 0xf0) c = lead & 0x0f, extra = 2;
    else if (lead >= 0xf0 && lead < 0xf8) c = lead & 0x07, extra = 3;
    // Stops at the first byte that is not a continuation, the terminating zero included, so
    // cut-off text is never read past its end. That byte is then read as the next lead. For C3 A9,
    // c starts as 3 and becomes 3 * 64 + 41 = 233.
    for (; extra > 0 && (*p & 0xc0) == 0x80; --extra, ++p) c = (c << 6) | (*p & 0x3f);
    // Anything but 0 left in `extra` marks a bad lead byte or a sequence cut short: E2 82 followed
    // by 'A' gives U+FFFD, then 'A'.
    out.push_back(extra == 0 ? c : 0xfffd);
  }
  return out;
}
