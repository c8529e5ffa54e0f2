#pragma once
// The X server going away (killed, or the session ended). Xlib's default handler prints its own
// text and ends the process from inside the failing call. Here the program says it in its own
// form, "intro: lost the connection to the display :0" (named after the executable), runs the exit actions that do not need
// the display (the audio device closes), and ends with exit code 1. Nothing more is asked of the
// server: every request would fail again.

// Installs the handler where libX11 is loaded (SDL's x11 driver runs); harmless elsewhere.
void CatchXDisplayLoss();
