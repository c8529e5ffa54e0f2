#pragma once
// Keyboard and mouse polling. Window messages become input events while the system driver
// polls; the tables below follow those events, and every query polls first, so a program that
// asks once per frame whether a key is held gets a fresh answer without a message loop.
#include <array>
#include <cstdint>

#include "platform/input_events.h"

struct InputState {
  std::array<int32_t, 256> keyDown{};
  std::array<int32_t, 256> keyPressCounts{};
  std::array<int32_t, 256> typedChars{};
  uint32_t charGet = 0, charPut = 0;  // ring positions; put - get is the fill
  std::array<int32_t, 4> mouseDown{};
  std::array<int32_t, 4> buttonPressCounts{};
  int32_t mouseX = 0, mouseY = 0, mouseZ = 0;
  int32_t appSuspended = 0, closeRequested = 0;
  int32_t pollOnQuery = 1;
  const void* inputSource = nullptr;
  int32_t enabled = 0;
};
// Read access to the tables (for tests and tools).
const InputState& CurrentInputState();
void SetPollOnQuery(bool poll);

// Installs the table hook taking events of `source` (null: every source); OpenDisplay does this.
void EnableInput(const void* source);
// Removes it and clears the tables; CloseDisplay does this.
void DisableInput();
void FlushKeys();
void FlushMouse();
// Polls the system driver; a poll asked for while one runs does nothing.
void PollSystem();

// 1 while the key (0-255) is held, else 0.
int32_t IsKeyDown(int32_t key);
// Presses of the key since the last call for it; the count starts again at 0.
int32_t TakeKeyHits(int32_t key);
// The oldest typed character not yet taken, or 0.
int32_t TakeChar();
int32_t IsMouseDown(int32_t button);
int32_t TakeMouseHits(int32_t button);

void HidePointer();
void ShowPointer();
