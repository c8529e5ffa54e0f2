#pragma once
// Process-wide list of actions to run when the program ends (close the display,
// shut the audio driver down). They run latest first, each at most once.
#include <functional>

// `needsDisplay`: the action talks to the display server, so it is left out when the connection
// to it is lost.
void AddExitAction(std::function<void()> action, bool needsDisplay = false);
// Runs and forgets every registered action, the latest first.
void RunExitActions();
// The same, once the display server is gone: actions that need it are forgotten unrun.
void RunExitActionsWithoutDisplay();
