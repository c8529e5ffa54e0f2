#pragma once
// Input events and the hook chain they travel through. The system driver emits them from the
// platform's window messages; the input tables (platform/input.h) are one of the hooks.
#include <cstdint>
#include <functional>

enum : int32_t {
  AppSuspended = 0x101,
  AppResumed = 0x102,
  AppCloseRequested = 0x103,
  KeyPressed = 0x201,
  KeyReleased = 0x202,
  CharTyped = 0x203,
  KeyRepeated = 0x204,
  MouseButtonPressed = 0x401,
  MouseButtonReleased = 0x402,
  MouseMoved = 0x403,
  MouseWheelTurned = 0x404,
};

// Modifier mask bits.
enum : int32_t { ModifierShift = 1, ModifierControl = 2, ModifierAlt = 4, ModifierSystem = 8 };

struct InputEvent {
  int32_t id = 0;
  const void* source = nullptr;
  int32_t data = 0;
  int32_t modifiers = 0;
  int32_t x = 0, y = 0;
};

// The event hook chain: every event goes to every hook, oldest first.
using InputHook = std::function<void(const InputEvent&)>;
int AddInputHook(InputHook hook);  // returns an id for removal
void RemoveInputHook(int id);
void EmitInputEvent(const InputEvent& event);
