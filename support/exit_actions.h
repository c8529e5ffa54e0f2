#pragma once
// Process-wide list of actions to run when the program ends (close the display,
// shut the audio driver down). They run latest first, each at most once.
#include <functional>

void AddExitAction(std::function<void()> action);
// Runs and forgets every registered action, the latest first.
void RunExitActions();
