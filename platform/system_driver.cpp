#include "platform/system_driver.h"

#include "platform/window_graphics.h"
#include "platform/input_events.h"

#include <array>

namespace {

class PlatformSystemDriver : public TSystemDriver {
 public:
  void Poll() override { CurrentPlatform().PollEvents(DispatchPlatformEvent); }
  void Wait() override { CurrentPlatform().WaitEvents(DispatchPlatformEvent); }
  void MoveMouse(int32_t x, int32_t y) override {
    CurrentPlatform().MoveMouse(x, y);
    // Put over the window, the pointer is inside, though the window system may report no
    // movement: it was there already, or it cannot be moved (Wayland) over a window that
    // covers the screen.
    if (WindowGraphicsDriver()->CurrentWindowContains(x, y)) PointerInside(true);
  }
  void SetMouseVisible(bool visible) override {
    visible_ = visible;
    Apply();
  }
  void PointerInside(bool inside) {
    if (inside == inside_) return;
    inside_ = inside;
    Apply();
  }
  // Keeps the modifier mask from the side-specific modifier and system keys.
  int32_t Modifiers(int code, bool down) {
    int32_t bit = 0;
    if (code == 160 || code == 161 || code == 16) bit = ModifierShift;
    if (code == 162 || code == 163 || code == 17) bit = ModifierControl;
    if (code == 164 || code == 165 || code == 18) bit = ModifierAlt;
    if (code == 91 || code == 92) bit = ModifierSystem;
    if (bit) {
      // Per key, so releasing one shift while the other is held keeps the bit.
      const int slot = code & 0xff;
      held_[slot] = down;
      modifiers_ = 0;
      for (int k : {16, 160, 161}) modifiers_ |= held_[k] ? ModifierShift : 0;
      for (int k : {17, 162, 163}) modifiers_ |= held_[k] ? ModifierControl : 0;
      for (int k : {18, 164, 165}) modifiers_ |= held_[k] ? ModifierAlt : 0;
      for (int k : {91, 92}) modifiers_ |= held_[k] ? ModifierSystem : 0;
    }
    return modifiers_;
  }
  int32_t Modifiers() const { return modifiers_; }
  void ForgetModifiers() {
    held_ = {};
    modifiers_ = 0;
  }

 private:
  // The platform keeps a plain shown/hidden state, so applying twice cannot overshoot.
  void Apply() { CurrentPlatform().SetCursorVisible(visible_ || !inside_); }
  bool visible_ = true;
  bool inside_ = false;
  std::array<bool, 256> held_{};
  int32_t modifiers_ = 0;
};

PlatformSystemDriver& Driver() {
  static PlatformSystemDriver driver;
  return driver;
}

bool KeyCodeValid(int code) { return code >= 1 && code <= 255; }

}  // namespace

TSystemDriver& SystemDriver() { return Driver(); }

void DispatchPlatformEvent(const PlatformEvent& event) {
  auto& driver = Driver();
  InputEvent e;
  e.x = event.x;
  e.y = event.y;
  using K = PlatformEvent::Kind;
  switch (event.kind) {
    case K::KeyDown:
      if (!KeyCodeValid(event.code)) break;
      e.id = event.repeat ? KeyRepeated : KeyPressed;
      e.data = event.code;
      e.modifiers = driver.Modifiers(event.code, true);
      EmitInputEvent(e);
      break;
    case K::KeyUp:
      if (!KeyCodeValid(event.code)) break;
      e.id = KeyReleased;
      e.data = event.code;
      e.modifiers = driver.Modifiers(event.code, false);
      EmitInputEvent(e);
      break;
    case K::CharTyped:
      if (event.code <= 0) break;
      e.id = CharTyped;
      e.data = event.code;
      e.modifiers = driver.Modifiers();
      EmitInputEvent(e);
      break;
    case K::FocusGained:
      e.id = AppResumed;
      EmitInputEvent(e);
      break;
    case K::FocusLost:
      // Keys released while another program has the focus never reach us.
      driver.ForgetModifiers();
      e.id = AppSuspended;
      EmitInputEvent(e);
      break;
    case K::CloseRequested:
      e.id = AppCloseRequested;
      EmitInputEvent(e);
      break;
    case K::MouseDown:
    case K::MouseUp:
      driver.PointerInside(true);
      e.id = event.kind == K::MouseDown ? MouseButtonPressed : MouseButtonReleased;
      e.data = event.code;
      e.modifiers = driver.Modifiers();
      EmitInputEvent(e);
      break;
    case K::MouseMoved:
      driver.PointerInside(true);
      e.id = MouseMoved;
      e.data = event.code;
      e.modifiers = driver.Modifiers();
      EmitInputEvent(e);
      break;
    case K::MouseWheel:
      e.id = MouseWheelTurned;
      e.data = event.code;
      e.modifiers = driver.Modifiers();
      EmitInputEvent(e);
      break;
    case K::MouseLeft:
      driver.PointerInside(false);
      break;
    case K::MouseEntered:
      driver.PointerInside(true);
      break;
  }
  WindowGraphicsDriver()->HandleWindowEvent(event);
}
