/*
 * Turns one SDL event into no, one or several PlatformEvents, each passed to `emit` before the
 * call returns. Key codes come from VirtualKeyFromSdl and typed text from Utf8CodePoints, while
 * the mouse helpers renumber SDL's buttons. Nothing is remembered between calls, so the output
 * keeps SDL's order.
 */
#include "platform/sdl/sdl_events.h"

#include "platform/sdl/sdl_keys.h"

namespace {

int MouseButton(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    default: return 0;
  }
}

// SDL's mask has middle as 2 and right as 4; here right is 2 and middle 4. Left and right held
// together arrive as 5 and leave as 3.
int ButtonState(Uint32 mask) {
  return ((mask & SDL_BUTTON_LMASK) ? 1 : 0) | ((mask & SDL_BUTTON_RMASK) ? 2 : 0) |
         ((mask & SDL_BUTTON_MMASK) ? 4 : 0);
}

}  // namespace

void TranslateSdlEvent(const SDL_Event& e, const std::function<void(const PlatformEvent&)>& emit,
                       const SdlToPicture& toPicture) {
  using K = PlatformEvent::Kind;
  PlatformEvent out{K::KeyDown};
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      out.kind = e.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
      out.code = VirtualKeyFromSdl(e.key.keysym);
      out.repeat = e.key.repeat != 0;
      emit(out);
      const int vk = out.code;
      // The character follows its KeyDown, and again on each repeat. Keypad Enter also maps to 13,
      // so it types a return too.
      if (e.type == SDL_KEYDOWN && (vk == 8 || vk == 9 || vk == 13 || vk == 27)) emit(PlatformEvent{K::CharTyped, vk});
      break;
    }
    case SDL_TEXTINPUT:
      for (int c : Utf8CodePoints(e.text.text)) emit(PlatformEvent{K::CharTyped, c});
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: emit(PlatformEvent{K::FocusGained}); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: emit(PlatformEvent{K::FocusLost}); break;
        case SDL_WINDOWEVENT_CLOSE: emit(PlatformEvent{K::CloseRequested}); break;
        case SDL_WINDOWEVENT_LEAVE: emit(PlatformEvent{K::MouseLeft}); break;
        case SDL_WINDOWEVENT_ENTER: emit(PlatformEvent{K::MouseEntered}); break;
        default: break;
      }
      break;
    case SDL_QUIT:
      emit(PlatformEvent{K::CloseRequested});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.kind = e.type == SDL_MOUSEBUTTONDOWN ? K::MouseDown : K::MouseUp;
      out.code = MouseButton(e.button.button);
      // Side buttons have no code and are dropped, press and release alike.
      if (out.code == 0) break;
      out.x = e.button.x;
      out.y = e.button.y;
      // Rewrites out.x and out.y in place, so it must run before the emit.
      if (toPicture) toPicture(e.button.windowID, out.x, out.y);
      emit(out);
      break;
    case SDL_MOUSEMOTION:
      out.kind = K::MouseMoved;
      out.code = ButtonState(e.motion.state);
      out.x = e.motion.x;
      out.y = e.motion.y;
      if (toPicture) toPicture(e.motion.windowID, out.x, out.y);
      emit(out);
      break;
    case SDL_MOUSEWHEEL:
      out.kind = K::MouseWheel;
      // A flipped direction means the sign is reversed; negating it keeps positive as away from
      // the user. Purely sideways scrolling has y 0 and emits nothing.
      out.code = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
      if (out.code != 0) emit(out);
      break;
    default:
      break;
  }
}
